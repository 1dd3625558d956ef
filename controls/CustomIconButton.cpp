#include "controls/CustomIconButton.h"

void CustomIconButton::SetCaption(const String& caption) {
  theCaption = caption;
  Invalidate(true);
}

void CustomIconButton::SetIcon(std::shared_ptr<Picture> icon) {
  theIcon = std::move(icon);
  Invalidate(true);
}

void CustomIconButton::SetOutline(Color color) {
  theOutline = color;
  Invalidate(true);
}

void CustomIconButton::SetTextColor(Color color) {
  theTextColor = color;
  Invalidate(true);
}

bool CustomIconButton::Event_MouseDown(int64, int64) {
  SetFocus();
  Pressed = true;
  Invalidate(true);
  return true;
}

void CustomIconButton::Event_MouseUp(int64 x, int64 y) {
  Pressed = false;
  Invalidate(true);
  // Inclusive on all four sides: a release on the far edge still counts as inside.
  if (x >= 0 && x <= Width() && y >= 0 && y <= Height()) Action.Raise(*this);
}

void CustomIconButton::Event_Open() {
  DoubleBuffer = false;
  EraseBackground = true;
  // Every opened icon button is white-framed, whatever its layout gave.
  SetOutline(0xFFFFFF);
  SetTextColor(0xFFFFFF);
}

void CustomIconButton::Event_Paint(Graphics& g, const std::vector<Rect>&) {
  double w = g.Width(), h = g.Height();
  g.ForeColor = Pressed ? 0x3015FF : 0x202020;
  g.FillRect(0, 0, w, h);
  g.ForeColor = theOutline;
  g.PenWidth = static_cast<double>(OutlineThickness);
  g.PenHeight = static_cast<double>(OutlineThickness);
  g.DrawRect(0, 0, w, h);

  if (theIcon) {
    // Stretched into the inner square; proportions are not kept.
    g.DrawPicture(*theIcon, 4, 4, w - 8, h - 8, 0, 0, theIcon->Width(), theIcon->Height());
  }

  if (!theCaption.empty()) {
    g.TextFont = "System";
    g.TextUnit = Graphics::UnitPoint;
    g.TextSize = static_cast<float>(h - 4);
    g.ForeColor = theTextColor;
    g.Bold = true;
    double sw = g.StringWidth(theCaption);
    g.DrawString(theCaption, (w - static_cast<double>(static_cast<int64>(sw))) * 0.5, h - 7, 0);
  }
}
