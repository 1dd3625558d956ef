// Settings shared by the windows' control tables.
#pragma once
#include "platform/Control.h"

namespace Placement {

// Position, size, edge locks and tab order; enabled and visible.
void Place(Control& c, int left, int top, int width, int height, bool lockLeft, bool lockTop, bool lockRight,
           bool lockBottom, int tabIndex);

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
