// The main window's class: layout, accessors, menu handlers, event table and implicit instance.
#include "mainwindow/MainWindow.h"

#include "app/MainMenuBar.h"
#include "controls/CustomButton.h"
#include "controls/CustomCheckbox.h"
#include "controls/CustomIconButton.h"
#include "controls/CustomPopupMenu.h"
#include "playlist/TrackItem.h"
#include "settings/Settings.h"

// Registers, under ClassName, the five events this class provides; IsEventImplemented later asks
// that same registry.
MainWindow::MainWindow() {
  Window::_RegisterEvents(ClassName, {"AddMenuHandlers", "Close", "CreateControls", "Layout", "Open"});
}

MainWindow::~MainWindow() = default;

void MainWindow::Layout() {
  // Once this sets the menu bar, the menu-item accessors below have a bar to look in instead of
  // throwing.
  SetMenuBar(MainMenuBar());
  // 620 x 634 is the size the control table is laid out for: with 10-pixel margins the controls
  // end at x 610 and y 624.
  SetWidth(620);
  SetHeight(634);
  MinimumWidth = 64;
  MinimumHeight = 64;
  MaximumWidth = 32000;
  MaximumHeight = 442;  // stored only: the window keeps its fixed 620 x 634
  SetType(TypeDocument);
  SetTitle("Vorlyn");
  SetHasCloseButton(true);
  SetHasMaximizeButton(false);
  SetHasMinimizeButton(true);
  SetHasFullScreenButton(false);
  SetResizeable(false);
  Composite = false;
  MacProcID = 0;
  FullScreen = false;
  DefaultLocation = 0;
  SetVisible(true);
  SetHasBackgroundColor(true);
  // The same dark tone as the idle fill of the icon buttons.
  SetBackgroundColor(0x202020);
  MenuBarVisible = true;
  LiveResize = true;
}

// All sixteen controls come from the one table in _CreateControls0.
void MainWindow::CreateControls() { _CreateControls0(); }

// ---- control accessors ----
std::shared_ptr<Listbox> MainWindow::ItemsListbox() { return ControlAs<Listbox>("ItemsListbox"); }
// Each accessor looks its control up by the name given to NewControl in _CreateControls0, so a
// name must match in both places, and the type argument must match the type created there.
std::shared_ptr<CustomPopupMenu> MainWindow::FormatPopupMenu() { return ControlAs<CustomPopupMenu>("FormatPopupMenu"); }
std::shared_ptr<CustomCheckbox> MainWindow::IgnoreBackToBackDoublesCheckbox() {
  return ControlAs<CustomCheckbox>("IgnoreBackToBackDoublesCheckbox");
}
std::shared_ptr<Label> MainWindow::IgnoreBackToBackDoublesLabel() { return ControlAs<Label>("IgnoreBackToBackDoublesLabel"); }
std::shared_ptr<Canvas> MainWindow::BrantelCanvas() { return ControlAs<Canvas>("BrantelCanvas"); }
std::shared_ptr<Canvas> MainWindow::BannerCanvas() { return ControlAs<Canvas>("BannerCanvas"); }
std::shared_ptr<CustomButton> MainWindow::EditFiltersButton() { return ControlAs<CustomButton>("EditFiltersButton"); }
std::shared_ptr<CustomCheckbox> MainWindow::UseFiltersCheckbox() { return ControlAs<CustomCheckbox>("UseFiltersCheckbox"); }
std::shared_ptr<Label> MainWindow::UseFiltersLabel() { return ControlAs<Label>("UseFiltersLabel"); }
std::shared_ptr<CustomCheckbox> MainWindow::AddIndexNumbersCheckbox() {
  return ControlAs<CustomCheckbox>("AddIndexNumbersCheckbox");
}
std::shared_ptr<Label> MainWindow::AddIndexNumbersLabel() { return ControlAs<Label>("AddIndexNumbersLabel"); }
std::shared_ptr<Canvas> MainWindow::VorlynCanvas() { return ControlAs<Canvas>("VorlynCanvas"); }
std::shared_ptr<CustomIconButton> MainWindow::SaveButton() { return ControlAs<CustomIconButton>("SaveButton"); }
std::shared_ptr<CustomIconButton> MainWindow::CopyButton() { return ControlAs<CustomIconButton>("CopyButton"); }
std::shared_ptr<Label> MainWindow::CopyInfoLabel() { return ControlAs<Label>("CopyInfoLabel"); }
std::shared_ptr<CustomIconButton> MainWindow::ClearButton() { return ControlAs<CustomIconButton>("ClearButton"); }

// ---- menu-item accessors ----
namespace {
// Shared by every menu-item accessor: finds the item by name in the window's current menu bar and
// casts it to T. A window without a bar throws NilObjectException instead of returning null.
template <class T>
std::shared_ptr<T> MenuItemOf(const Window& w, const char* name) {
  auto bar = w.MenuBar();
  if (!bar) throw NilObjectException("the window has no menu bar");
  return MenuItemCast<T>(bar->_Lookup(name));
}
}  // namespace

std::shared_ptr<MenuItem> MainWindow::HelpMenu() { return MenuItemOf<MenuItem>(*this, "HelpMenu"); }
std::shared_ptr<MenuItem> MainWindow::HelpOnlineManual() { return MenuItemOf<MenuItem>(*this, "HelpOnlineManual"); }
// HelpAbout and FileQuit are cast to their own item classes; every other item is a plain MenuItem.
std::shared_ptr<ApplicationMenuItem> MainWindow::HelpAbout() { return MenuItemOf<ApplicationMenuItem>(*this, "HelpAbout"); }
std::shared_ptr<MenuItem> MainWindow::EditMenu() { return MenuItemOf<MenuItem>(*this, "EditMenu"); }
std::shared_ptr<MenuItem> MainWindow::EditSelectAll() { return MenuItemOf<MenuItem>(*this, "EditSelectAll"); }
std::shared_ptr<MenuItem> MainWindow::EditSeparator2() { return MenuItemOf<MenuItem>(*this, "EditSeparator2"); }
std::shared_ptr<MenuItem> MainWindow::EditClear() { return MenuItemOf<MenuItem>(*this, "EditClear"); }
std::shared_ptr<MenuItem> MainWindow::EditPaste() { return MenuItemOf<MenuItem>(*this, "EditPaste"); }
std::shared_ptr<MenuItem> MainWindow::EditCopy() { return MenuItemOf<MenuItem>(*this, "EditCopy"); }
std::shared_ptr<MenuItem> MainWindow::EditCut() { return MenuItemOf<MenuItem>(*this, "EditCut"); }
std::shared_ptr<MenuItem> MainWindow::EditSeparator1() { return MenuItemOf<MenuItem>(*this, "EditSeparator1"); }
std::shared_ptr<MenuItem> MainWindow::EditUndo() { return MenuItemOf<MenuItem>(*this, "EditUndo"); }
std::shared_ptr<MenuItem> MainWindow::FileMenu() { return MenuItemOf<MenuItem>(*this, "FileMenu"); }
std::shared_ptr<QuitMenuItem> MainWindow::FileQuit() { return MenuItemOf<QuitMenuItem>(*this, "FileQuit"); }
std::shared_ptr<MenuItem> MainWindow::UntitledSeparator() { return MenuItemOf<MenuItem>(*this, "UntitledSeparator"); }
std::shared_ptr<MenuItem> MainWindow::FileEditFilters() { return MenuItemOf<MenuItem>(*this, "FileEditFilters"); }

void MainWindow::AddMenuHandlers(Window& w) {
  // Takes a Window and not this object: the dynamic_cast rejects any window that is not a main
  // window by throwing TypeMismatchException.
  auto* self = dynamic_cast<class MainWindow*>(&w);
  if (!self) throw TypeMismatchException("AddMenuHandlers: not a main window");
  // Each lambda holds the raw window pointer and returns the handler's result, so the handler
  // refers to that window while it stays registered. Only these three menu items get handlers
  // here.
  _AddMenuHandler("FileEditFilters", [self] { return self->_FileEditFilters_Action(); });
  _AddMenuHandler("HelpAbout", [self] { return self->_HelpAbout_Action(); });
  _AddMenuHandler("HelpOnlineManual", [self] { return self->_HelpOnlineManual_Action(); });
}

// Asks the registry by class name, so the answer is the same for every main window.
bool MainWindow::IsEventImplemented(const String& eventName) const {
  return Window::_RuntimeIsEventHandled(ClassName, eventName);
}

// Returns the implicit instance registered under ClassName. The function has the class's name, so
// at this scope the class has to be written class MainWindow.
std::shared_ptr<class MainWindow> MainWindow() { return ImplicitInstance<class MainWindow>(MainWindow::ClassName); }
