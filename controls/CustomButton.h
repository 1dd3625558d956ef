// The owner-drawn push button of the dark look.
#pragma once
#include "platform/Control.h"
#include "platform/Event.h"

class CustomButton : public Canvas {
 public:
  String Caption() const { return theCaption; }
  void SetCaption(const String& caption);

  // Raised when the mouse button is released after a press on the button.
  Event<void(CustomButton&)> Action;

  bool Event_MouseDown(int64 x, int64 y) override;
  void Event_MouseUp(int64 x, int64 y) override;
  void Event_Open() override;
  void Event_Paint(Graphics& g, const std::vector<Rect>& areas) override;

 private:
  String theCaption;
};
