// The logo canvases: the window's background colour, then the logo stretched over the canvas.
#include <gtest/gtest.h>

#include "BackendTestSupport.h"
#include "controls/Pictures.h"

using namespace BackendTest;

TEST_F(WindowTest, LogosDrawOverTheWindowsCurrentBackground) {
  auto w = MainWindow();
  using Paint = void (MainWindow::*)(Canvas&, Graphics&, const std::vector<Rect>&);
  struct Case {
    std::shared_ptr<Canvas> canvas;
    Paint paint;
  };
  for (const Case& c : {Case{w->VorlynCanvas(), &MainWindow::VorlynCanvas_Paint},
                        Case{w->BrantelCanvas(), &MainWindow::BrantelCanvas_Paint}}) {
    SCOPED_TRACE(c.canvas->Name());
    const int width = c.canvas->Width(), height = c.canvas->Height();
    // Painted into transparent pictures, so only what the handler draws shows; a small
    // repaint area still draws the whole canvas.
    auto paintWith = [&](Color background) {
      w->SetBackgroundColor(background);
      auto pic = std::make_shared<Picture>(width, height);
      ((*w).*c.paint)(*c.canvas, pic->Graphics(), {Rect{0, 0, 2, 2}});
      return pic;
    };
    auto first = paintWith(0x202020);
    auto second = paintWith(0xC03010);
    int background = 0, logo = 0, other = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        Color a = first->PixelAt(x, y), b = second->PixelAt(x, y);
        if (a == 0x202020 && b == 0xC03010) ++background;
        else if (a == b) ++logo;
        else ++other;  // partly transparent edges of the logo
      }
    EXPECT_GT(background, 0) << "where the logo is transparent the background shows";
    EXPECT_GT(logo, 0) << "the logo covers the background";
  }
}
