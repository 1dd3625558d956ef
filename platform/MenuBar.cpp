/*
 * Keeps the menu tree and shows menus. A parent owns its children by shared pointer, and AddMenu
 * gives each child a raw pointer back to it. PopUp uses the popUpMenu seam when one is set,
 * otherwise a Qt menu of the visible children.
 */
#include "MenuBar.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "QtSupport.h"
#include "Seams.h"

void MenuItem::AddMenu(std::shared_ptr<MenuItem> item) {
  if (!item) throw NilObjectException("AddMenu: Nil item");
  item->parent_ = this;
  children_.push_back(std::move(item));
}

std::shared_ptr<MenuItem> MenuItem::Item(int64 index) const {
  if (index < 0 || index >= Count()) throw OutOfBoundsException("menu item index out of bounds");
  return children_[static_cast<size_t>(index)];
}

std::shared_ptr<MenuItem> MenuItem::Child(const String& name) const {
  for (auto& c : children_)
    if (c->Name == name) return c;
  return nullptr;
}

std::shared_ptr<MenuItem> MenuItem::_Lookup(const String& name) const {
  for (auto& c : children_) {
    if (c->Name == name) return c;
    // Depth first: a match inside an earlier child wins over a later sibling of the same name.
    if (auto found = c->_Lookup(name)) return found;
  }
  return nullptr;
}

std::shared_ptr<MenuItem> MenuItem::PopUp() {
  if (auto& seam = Seams::Current().popUpMenu) return seam(*this);
  QMenu menu;
  std::map<QAction*, std::shared_ptr<MenuItem>> actions;
  for (auto& c : children_) {
    if (!c->Visible) continue;
    if (c->Text == "-") {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(Q(c->Text));
    a->setCheckable(c->Checked);
    a->setChecked(c->Checked);
    actions[a] = c;
  }
  // A dismissed menu answers no action, which is in no entry of the map, so nullptr is returned.
  QAction* chosen = menu.exec(QCursor::pos());
  auto it = actions.find(chosen);
  return it == actions.end() ? nullptr : it->second;
}
