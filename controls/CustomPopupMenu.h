// The owner-drawn single-choice pop-up. Every assignment of ListIndex raises Change, also by code
// and also when the index does not change.
#pragma once
#include "platform/Control.h"
#include "platform/Event.h"
#include "platform/Variant.h"

class CustomPopupMenu : public Canvas {
 public:
  std::vector<String> Item;
  std::vector<Variant> Tag;

  int64 ListIndex() const { return theListIndex; }
  void SetListIndex(int64 index);

  // (the menu, the new index, the previous index)
  Event<void(CustomPopupMenu&, int64, int64)> Change;

  void AddRow(const String& text);
  void DeleteAllRows();
  void InsertRow(int64 index, const String& text);
  int64 ListCount() const { return static_cast<int64>(Item.size()); }
  void RemoveRow(int64 index);
  String SelectedText() const;
  int64 SelectItem(const String& text);

  bool Event_MouseDown(int64 x, int64 y) override;
  void Event_Open() override;
  void Event_Paint(Graphics& g, const std::vector<Rect>& areas) override;

 private:
  int64 theListIndex = -1;
};
