// Internal to the platform layer: reading files that may turn out not to be files.
#pragma once
#include <QByteArray>

#include "Core.h"

// Reads a whole file that is a regular file (or an embedded resource). Anything else (a pipe, a
// device, a socket) is refused without waiting on it. False with why and errorNumber set on failure.
bool ReadRegularFile(const String& path, QByteArray& bytes, String& why, int& errorNumber);
