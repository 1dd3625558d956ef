// Menus as a tree of named items; the menu bar is the root.
#pragma once
#include <any>
#include "Core.h"
#include "Exceptions.h"

class MenuItem : public std::enable_shared_from_this<MenuItem> {
 public:
  MenuItem() = default;
  explicit MenuItem(String text) : Text(std::move(text)) {}
  virtual ~MenuItem() = default;

  String Name;
  String Text;      // "-" is a separator; "&" marks the access key
  String Shortcut;  // "Cmd+Q": Command (Ctrl on Linux and Windows) and the key
  bool AutoEnabled = true;
  bool Visible = true;
  bool Checked = false;
  std::any Tag;

  void AddMenu(std::shared_ptr<MenuItem> item);
  void Append(std::shared_ptr<MenuItem> item) { AddMenu(std::move(item)); }
  int64 Count() const { return static_cast<int64>(children_.size()); }
  std::shared_ptr<MenuItem> Item(int64 index) const;
  // The direct child of that name, or nullptr.
  std::shared_ptr<MenuItem> Child(const String& name) const;
  // The item of that name anywhere below this one, or nullptr.
  std::shared_ptr<MenuItem> _Lookup(const String& name) const;
  MenuItem* Parent() const { return parent_; }

  // Pops the menu up at the mouse pointer; answers the picked item, nullptr when dismissed.
  std::shared_ptr<MenuItem> PopUp();

 private:
  std::vector<std::shared_ptr<MenuItem>> children_;
  MenuItem* parent_ = nullptr;
};

// Quits the application when chosen.
class QuitMenuItem : public MenuItem {};
// An item the platform may place in the application's own menu.
class ApplicationMenuItem : public MenuItem {};

class MenuBar : public MenuItem {};

// The class cast: the item as T. A missing item raises NilObjectException, another class
// TypeMismatchException.
template <class T>
std::shared_ptr<T> MenuItemCast(const std::shared_ptr<MenuItem>& item) {
  if (!item) throw NilObjectException("no such menu item");
  auto cast = std::dynamic_pointer_cast<T>(item);
  if (!cast) throw TypeMismatchException("menu item " + item->Name + " is of another class");
  return cast;
}
