#include "controls/CustomCheckbox.h"

void CustomCheckbox::SetValue(bool value) {
  // No comparison with the old value: start-up relies on every assignment raising Action.
  theValue = value;
  Action.Raise(*this);
  Invalidate(true);
}

bool CustomCheckbox::Event_MouseDown(int64, int64) {
  SetFocus();
  SetValue(!theValue);
  return true;
}

void CustomCheckbox::Event_Open() {}

void CustomCheckbox::Event_Paint(Graphics& g, const std::vector<Rect>&) {
  double w = g.Width(), h = g.Height();
  g.ForeColor = 0x606060;
  g.FillRect(0, 0, w, h);
  g.ForeColor = 0xFFFFFF;
  g.DrawRect(0, 0, w, h);
  if (theValue) {
    g.ForeColor = 0xFFFFFF;
    g.FillOval(w * 0.25, h * 0.25, w * 0.5, h * 0.5);
  }
}
