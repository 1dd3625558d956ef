// A shown window to place one control on, as the program's windows do.
#pragma once
#include <gtest/gtest.h>

#include "platform/Window.h"
#include "platform/testing/Testing.h"

class OnWindow : public ::testing::Test {
 protected:
  template <class T>
  std::shared_ptr<T> Place(int width, int height) {
    window = std::make_shared<Window>();
    window->SetWidth(200);
    window->SetHeight(100);
    auto c = window->NewControl<T>("Control");
    c->SetBounds(10, 10, width, height);
    window->Show();
    Testing::ProcessEvents();
    return c;
  }
  static Color At(Control& c, int x, int y) { return Testing::Render(c)->PixelAt(x, y); }

  std::shared_ptr<Window> window;
};
