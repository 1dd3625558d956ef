// The owner-drawn on/off box. Every assignment of Value raises Action, also by code and also
// when the value does not change.
#pragma once
#include "platform/Control.h"
#include "platform/Event.h"

class CustomCheckbox : public Canvas {
 public:
  bool Value() const { return theValue; }
  void SetValue(bool value);

  Event<void(CustomCheckbox&)> Action;

  bool Event_MouseDown(int64 x, int64 y) override;
  void Event_Open() override;
  void Event_Paint(Graphics& g, const std::vector<Rect>& areas) override;

 private:
  bool theValue = false;
};
