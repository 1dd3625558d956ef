// The file types the program accepts.
#pragma once
#include "platform/Files.h"

namespace myFileTypes {
// The audio files the list accepts on drops; nullptr before start-up makes it.
std::shared_ptr<FileType> MediaFiles();
// The media files' name extensions without their dots, in the type's order: the one list that
// both the file type and the drop intake are made from.
const std::vector<String>& MediaExtensions();
// Makes the file types (once, at start-up).
void Init();
}  // namespace myFileTypes
