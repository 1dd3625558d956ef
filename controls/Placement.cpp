/*
 * Applies the settings the control tables share: position, edge locks and tab order for any
 * control, focus and buffering defaults for canvases, and the system font with a given look for
 * labels.
 */
#include "controls/Placement.h"

namespace Placement {

void Place(Control& c, int left, int top, int width, int height, Locks locks, int tabIndex) {
  c.SetBounds(left, top, width, height);
  c.LockLeft = locks.left;
  c.LockTop = locks.top;
  c.LockRight = locks.right;
  c.LockBottom = locks.bottom;
  c.TabIndex = tabIndex;
  c.TabPanelIndex = 0;
  c.TabStop = true;
  c.AllowAutoDeactivate = true;
  // Every placed control ends up enabled and visible; a control meant to start hidden must be
  // hidden after Place.
  c.SetEnabled(true);
  c.SetVisible(true);
}

void CanvasSettings(Canvas& c) {
  c.AllowFocus = false;
  c.AllowFocusRing = true;
  c.AllowTabs = false;
  c.DoubleBuffer = false;
  c.Transparent = true;
}

void LabelSettings(Label& l, const String& text, const LabelLook& look) {
  l.SetMultiline(look.multiline);
  l.Selectable = false;
  l.Transparent = true;
  l.SetFontName("System");
  l.SetFontSize(look.size);
  l.SetBold(look.bold);
  l.SetItalic(look.italic);
  l.SetUnderline(false);
  l.SetTextAlignment(look.alignment);
  l.SetTextColor(look.color);
  // The text is set last, after the font, size, alignment and colour it is shown with.
  l.SetText(text);
}

}  // namespace Placement
