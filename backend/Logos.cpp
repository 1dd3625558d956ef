// The two logos along the bottom edge, drawn over the window's background colour.
#include "controls/Pictures.h"
#include "mainwindow/MainWindow.h"

namespace {

void PaintLogo(const Window& w, Graphics& g, const std::shared_ptr<Picture>& logo) {
  // The colour is read at every paint so that a change of the window's background shows at once.
  g.ForeColor = w.BackColor();
  g.FillRect(0, 0, g.Width(), g.Height());
  if (logo) g.DrawPicture(*logo, 0, 0, g.Width(), g.Height(), 0, 0, logo->Width(), logo->Height());
}

}  // namespace

void MainWindow::VorlynCanvas_Paint(Canvas& /*sender*/, Graphics& g, const std::vector<Rect>& /*areas*/) {
  PaintLogo(*this, g, vorlynlogowhite());
}

void MainWindow::BrantelCanvas_Paint(Canvas& /*sender*/, Graphics& g, const std::vector<Rect>& /*areas*/) {
  PaintLogo(*this, g, brantel_logo_65x17());
}
