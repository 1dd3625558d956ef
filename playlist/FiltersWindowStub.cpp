// Temporary definitions until the filter editor lands; removed with it.
#include "playlist/FiltersWindow.h"

#include "settings/Settings.h"

FiltersWindow::FiltersWindow() = default;
FiltersWindow::~FiltersWindow() = default;
// Only hides the window; no size, type or title is set.
void FiltersWindow::Layout() { SetVisible(false); }
void FiltersWindow::CreateControls() {}
void FiltersWindow::Event_Paint(Graphics&, const std::vector<Rect>&) {}
// Holds the record but fills no areas, and CreateControls makes none, so the sheet shows empty.
void FiltersWindow::ShowModalWithin(Window& parent, std::shared_ptr<::Settings> settings) {
  mySettings = settings;
  Window::ShowModalWithin(parent);
}
// Reports no event as handled.
bool FiltersWindow::IsEventImplemented(const String&) const { return false; }
std::shared_ptr<class FiltersWindow> FiltersWindow() {
  return ImplicitInstance<class FiltersWindow>(FiltersWindow::ClassName);
}
