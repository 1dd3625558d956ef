#include "controls/CustomButton.h"

#include "platform/System.h"

void CustomButton::SetCaption(const String& caption) {
  theCaption = caption;
  Invalidate(true);
}

bool CustomButton::Event_MouseDown(int64, int64) {
  SetFocus();
  Invalidate(true);
  // Claiming the press makes the platform report the release here wherever it happens.
  return true;
}

void CustomButton::Event_MouseUp(int64, int64) {
  Invalidate(true);
  // No test of the release position: a release outside the button still counts.
  Action.Raise(*this);
}

void CustomButton::Event_Open() {}

void CustomButton::Event_Paint(Graphics& g, const std::vector<Rect>&) {
  double w = g.Width(), h = g.Height();
  // The button keeps no pressed state: the look follows the global mouse-button state.
  g.ForeColor = System::MouseDown() ? 0x3015FF : 0x464646;
  g.FillRect(0, 0, w, h);
  g.ForeColor = 0xA0A0A0;
  g.DrawRect(0, 0, w, h);

  StringShape s;
  s.Text = theCaption;
  s.FillColor = 0xFFFFFF;
  s.TextFont = "System";
  s.TextUnit = Graphics::UnitPoint;
  s.TextSize = h * 0.5;
  s.HorizontalAlignment = StringShape::Alignment::Center;
  s.VerticalAlignment = StringShape::VAlignment::Center;
  s.X = 0;
  s.Y = 0;
  g.DrawObject(s, w * 0.5, h * 0.5);
}
