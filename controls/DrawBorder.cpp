#include "controls/Utils.h"
#include "platform/System.h"

namespace Utils {

void DrawBorder(Graphics& g) {
  // Asked on every call: the frame belongs to the older systems' look only.
  if (System::Version().MajorVersion > 10) return;
  g.ForeColor = 0xFFFFFF;
  g.DrawRect(0, 0, g.Width(), g.Height());
}

}  // namespace Utils
