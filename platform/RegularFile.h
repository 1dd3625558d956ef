// Internal to the platform layer: reading files that may turn out not to be files.
#pragma once
#include <QByteArray>

#include "Core.h"

// Reads a whole file that is a regular file (or an embedded resource). Anything else (a pipe, a
// device, a socket) is refused without waiting on it, and so is a file of more than maxBytes
// (when maxBytes >= 0). False with why and errorNumber set on failure.
bool ReadRegularFile(const String& path, QByteArray& bytes, String& why, int& errorNumber, int64 maxBytes = -1);
