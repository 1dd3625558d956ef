// The file types the program accepts.
#pragma once
#include "platform/Files.h"

namespace myFileTypes {
// The audio files the list accepts on drops; nullptr before start-up makes it.
std::shared_ptr<FileType> MediaFiles();
// Makes the file types (once, at start-up).
void Init();
}  // namespace myFileTypes
