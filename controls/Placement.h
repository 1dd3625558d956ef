// Settings shared by the windows' control tables.
#pragma once
#include "platform/Control.h"

namespace Placement {

// The window edges a control keeps its distance to.
struct Locks {
  bool left = false, top = false, right = false, bottom = false;
};
// Position, size, edge locks and tab order; enabled and visible.
void Place(Control& c, int left, int top, int width, int height, Locks locks, int tabIndex);

// The owner-drawn controls never take the keyboard focus.
void CanvasSettings(Canvas& c);

struct LabelLook {
  double size = 12;  // pixels; 0 = the default size
  bool bold = false, italic = false, multiline = false;
  Color color = 0xFFFEFE;
  int alignment = Label::AlignDefault;
};
// A static, transparent label in the system font.
void LabelSettings(Label& l, const String& text, const LabelLook& look);

}  // namespace Placement
