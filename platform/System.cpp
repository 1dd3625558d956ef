/*
 * Reports the system version, taken from the seam when it sets one, and whether a mouse button is
 * down, also answered by a seam when one is set.
 */
#include "System.h"

#include <QGuiApplication>
#include <QOperatingSystemVersion>

#include "QtSupport.h"
#include "Seams.h"
#include "Text.h"
#include "Variant.h"

#include "Input.h"

namespace System {

VersionRecord Version() {
  VersionRecord v;
  if (!Seams::Current().systemVersion.empty()) {
    v.Text = Seams::Current().systemVersion;
  } else {
#ifdef __APPLE__
    auto os = QOperatingSystemVersion::current();
    v.Text = std::to_string(os.majorVersion()) + "." + std::to_string(os.minorVersion()) + "." +
             std::to_string(os.microVersion());
#else
    v.Text = "14.0.0";  // a current version: no old-system paths off macOS
#endif
  }
  auto parts = Text::Split(v.Text + ".0.0.0", ".");
  v.MajorVersion = static_cast<int64>(Val(parts[0]));
  v.MinorVersion = static_cast<int64>(Val(parts[1]));
  v.BugVersion = static_cast<int64>(Val(parts[2]));
  return v;
}

bool MouseDown() {
  // A set seam replaces the real button state.
  if (auto& seam = Seams::Current().mouseDown) return seam();
  return QGuiApplication::mouseButtons() != Qt::NoButton;
}

}  // namespace System

bool IsContextualClick() { return Platform_ContextualClick(); }
