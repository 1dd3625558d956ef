/*
 * Builds the File, Edit and Help menus from tables of entries. Each Entry becomes a menu item of
 * its kind and is added under its menu's top item, found by name. MainMenuBar() makes the bar
 * once, runs Constructor on it and returns that same instance on every later call.
 */
#include "app/MainMenuBar.h"

namespace {

struct Entry {
  const char* name;
  const char* text;
  const char* shortcut;  // nullptr on separators: no shortcut is set
  // Kind picks the item class in Make: Quit and Application make their platform subclasses, and
  // every other entry makes a plain MenuItem.
  enum Kind { Plain, Quit, Application } kind = Plain;
};

// Every item comes out auto-enabled and visible. An empty shortcut string is still assigned; only
// nullptr leaves Shortcut untouched.
std::shared_ptr<MenuItem> Make(const Entry& e) {
  std::shared_ptr<MenuItem> item;
  switch (e.kind) {
    case Entry::Quit: item = std::make_shared<QuitMenuItem>(); break;
    case Entry::Application: item = std::make_shared<ApplicationMenuItem>(); break;
    default: item = std::make_shared<MenuItem>(); break;
  }
  item->Name = e.name;
  item->AutoEnabled = true;
  item->Text = e.text;
  item->Visible = true;
  if (e.shortcut) item->Shortcut = e.shortcut;
  return item;
}

void BuildMenu(::MenuBar& bar, const Entry& menu, std::initializer_list<Entry> entries) {
  bar.AddMenu(Make(menu));
  // Child looks the submenu up by the top entry's name, so the top item has to be added first, and
  // its name must not clash with another menu on the bar.
  for (const Entry& e : entries) bar.Child(menu.name)->AddMenu(Make(e));
}

}  // namespace

void MainMenuBar::Constructor() {
  FileMenu();
  EditMenu();
  HelpMenu();
}

void MainMenuBar::FileMenu() {
  BuildMenu(*this, {"FileMenu", "&File", ""},
            {{"FileEditFilters", "Edit Filters", ""},
             {"UntitledSeparator", "-", nullptr},
             {"FileQuit", "&Quit", "Cmd+Q", Entry::Quit}});
}

void MainMenuBar::EditMenu() {
  BuildMenu(*this, {"EditMenu", "&Edit", ""},
            {{"EditUndo", "&Undo", "Cmd+Z"},
             {"EditSeparator1", "-", nullptr},
             {"EditCut", "Cu&t", "Cmd+X"},
             {"EditCopy", "&Copy", "Cmd+C"},
             {"EditPaste", "&Paste", "Cmd+V"},
             {"EditClear", "&Delete", ""},
             {"EditSeparator2", "-", nullptr},
             {"EditSelectAll", "Select &All", "Cmd+A"}});
}

void MainMenuBar::HelpMenu() {
  BuildMenu(*this, {"HelpMenu", "Help", ""},
            {{"HelpAbout", "About", "", Entry::Application},
             {"HelpOnlineManual", "Online Manual", ""}});
}

std::shared_ptr<class MainMenuBar> MainMenuBar() {
  // The static keeps the built bar across calls, so the menus are built only on the first call.
  static std::shared_ptr<class MainMenuBar> instance;
  if (!instance) {
    instance = std::make_shared<class MainMenuBar>();
    instance->Constructor();
  }
  return instance;
}
