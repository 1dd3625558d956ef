// The owner-drawn icon button: a framed square with a picture and an optional caption.
#pragma once
#include "platform/Control.h"
#include "platform/Event.h"
#include "platform/Graphics.h"

class CustomIconButton : public Canvas {
 public:
  int64 OutlineThickness = 1;

  String Caption() const { return theCaption; }
  void SetCaption(const String& caption);
  std::shared_ptr<Picture> Icon() const { return theIcon; }
  void SetIcon(std::shared_ptr<Picture> icon);
  Color Outline() const { return theOutline; }
  void SetOutline(Color color);
  Color TextColor() const { return theTextColor; }
  void SetTextColor(Color color);

  // Raised when a press on the button ends with the release inside it.
  Event<void(CustomIconButton&)> Action;

  bool Event_MouseDown(int64 x, int64 y) override;
  void Event_MouseUp(int64 x, int64 y) override;
  void Event_Open() override;
  void Event_Paint(Graphics& g, const std::vector<Rect>& areas) override;

 private:
  bool Pressed = false;
  String theCaption;
  std::shared_ptr<Picture> theIcon;
  Color theOutline = 0xFFFFFF;
  Color theTextColor = 0x000000;
};
