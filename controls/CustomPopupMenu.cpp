/*
 * Keeps the rows in two parallel vectors, Item for the text and Tag for a value per row, plus a
 * selected index that SelectedText, the pop-up and Paint all read. SetListIndex repaints and then
 * raises Change with the new and previous index. DeleteAllRows resets the index without raising
 * it.
 */
#include "controls/CustomPopupMenu.h"

#include <any>

#include "platform/Exceptions.h"
#include "platform/MenuBar.h"
#include "platform/Text.h"

void CustomPopupMenu::SetListIndex(int64 index) {
  // No range check and no comparison: start-up relies on every assignment raising Change.
  int64 previous = theListIndex;
  theListIndex = index;
  Invalidate(true);
  // Raised after the field is set, so a handler reading ListIndex or SelectedText already sees the
  // new row.
  Change.Raise(*this, index, previous);
}

void CustomPopupMenu::AddRow(const String& text) {
  Item.push_back(text);
  Tag.push_back(Variant(""));
}

void CustomPopupMenu::DeleteAllRows() {
  Item.clear();
  Tag.clear();
  // Set directly, not through SetListIndex, so clearing the rows raises no Change.
  theListIndex = -1;
  Invalidate(true);
}

void CustomPopupMenu::InsertRow(int64 index, const String& text) {
  // index may equal ListCount, which appends: with 3 rows, index 3 adds a fourth.
  if (index < 0 || index > ListCount()) throw OutOfBoundsException("row index out of range");
  Item.insert(Item.begin() + index, text);
  Tag.insert(Tag.begin() + index, Variant(""));
}

void CustomPopupMenu::RemoveRow(int64 index) {
  if (index < 0 || index >= ListCount()) throw OutOfBoundsException("row index out of range");
  Item.erase(Item.begin() + index);
  Tag.erase(Tag.begin() + index);
}

String CustomPopupMenu::SelectedText() const {
  // An index past the last row names no row.
  if (theListIndex < 0 || theListIndex >= ListCount()) return "";
  return Item[static_cast<size_t>(theListIndex)];
}

// Case-insensitive and first match wins; on no match the index is left as it was.
int64 CustomPopupMenu::SelectItem(const String& text) {
  for (int64 i = 0; i < ListCount(); ++i) {
    if (Text::EqualsCI(Item[static_cast<size_t>(i)], text)) {
      SetListIndex(i);
      return i;
    }
  }
  return -1;
}

bool CustomPopupMenu::Event_MouseDown(int64, int64) {
  SetFocus();
  MenuItem root;
  for (int64 i = 0; i < ListCount(); ++i) {
    auto entry = std::make_shared<MenuItem>(Item[static_cast<size_t>(i)]);
    // Stored as int64 so the any_cast on the chosen item's Tag finds exactly that type.
    entry->Tag = static_cast<int64>(i);
    entry->Checked = i == theListIndex;
    root.Append(entry);
  }
  // Null when the menu is closed without a choice; the index then stays as it was.
  auto chosen = root.PopUp();
  // Picking the selected row again still raises Change.
  if (chosen) SetListIndex(std::any_cast<int64>(chosen->Tag));
  return true;
}

void CustomPopupMenu::Event_Open() {}

void CustomPopupMenu::Event_Paint(Graphics& g, const std::vector<Rect>&) {
  double w = g.Width(), h = g.Height();
  g.ForeColor = 0x606060;
  g.FillRect(0, 0, w, h);
  g.ForeColor = 0xFFFFFF;
  g.DrawRect(0, 0, w, h);

  g.TextFont = "System";
  g.TextUnit = Graphics::UnitPoint;
  g.TextSize = static_cast<float>(h * 0.5);
  // For h 24 the text is 12 points on a baseline at 16.8, that is 0.7 of the height.
  double baseline = h + h * -0.3;
  g.DrawString(SelectedText(), 4, baseline, 0, false);

  // The arrow box covers whatever part of the text reaches that far.
  g.ForeColor = 0x606060;
  // Kept one pixel inside the top, right and bottom edges so the frame still shows: for w 109 the
  // box spans x 85 to 108.
  g.FillRect(w - 24, 1, 23, h - 2);
  g.ForeColor = 0xFFFFFF;
  g.DrawString("\u25BC", w - 18, baseline, 0, false);
}
