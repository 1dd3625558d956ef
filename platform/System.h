// System services: the running system's version, the mouse state.
#pragma once
#include "Control.h"
#include "Core.h"

namespace System {

struct VersionRecord {
  String Text;
  int64 MajorVersion = 0, MinorVersion = 0, BugVersion = 0;
};

// On macOS the real version; elsewhere a current version, so that nothing takes the old-system paths.
VersionRecord Version();

// Whether a mouse button is down at this moment.
bool MouseDown();

namespace Cursors {
inline constexpr ::MouseCursor StandardPointer = ::MouseCursor::StandardPointer;
inline constexpr ::MouseCursor FingerPointer = ::MouseCursor::FingerPointer;
}  // namespace Cursors

}  // namespace System

// Whether the mouse press being handled asks for a contextual menu.
bool IsContextualClick();
