// Temporary definitions until the owner-drawn controls land; removed with them.
#include "controls/CustomButton.h"
#include "controls/CustomCheckbox.h"
#include "controls/CustomIconButton.h"
#include "controls/CustomPopupMenu.h"

// Returns true, so the press is still claimed, but sets no focus and repaints nothing.
bool CustomButton::Event_MouseDown(int64, int64) { return true; }
void CustomButton::Event_MouseUp(int64, int64) {}
void CustomButton::Event_Open() {}
// Draws nothing, so the control shows no face of its own.
void CustomButton::Event_Paint(Graphics&, const std::vector<Rect>&) {}
bool CustomIconButton::Event_MouseDown(int64, int64) { return true; }
void CustomIconButton::Event_MouseUp(int64, int64) {}
void CustomIconButton::Event_Open() {}
void CustomIconButton::Event_Paint(Graphics&, const std::vector<Rect>&) {}
bool CustomCheckbox::Event_MouseDown(int64, int64) { return true; }
void CustomCheckbox::Event_Open() {}
void CustomCheckbox::Event_Paint(Graphics&, const std::vector<Rect>&) {}
bool CustomPopupMenu::Event_MouseDown(int64, int64) { return true; }
void CustomPopupMenu::Event_Open() {}
void CustomPopupMenu::Event_Paint(Graphics&, const std::vector<Rect>&) {}
// The setters only store the value and call no Invalidate, so a change shows only when something
// else repaints the control.
void CustomButton::SetCaption(const String& c) { theCaption = c; }
void CustomIconButton::SetCaption(const String& c) { theCaption = c; }
void CustomIconButton::SetIcon(std::shared_ptr<Picture> p) { theIcon = p; }
void CustomIconButton::SetOutline(Color c) { theOutline = c; }
void CustomIconButton::SetTextColor(Color c) { theTextColor = c; }
// Raises Action on every assignment, also when the value is unchanged.
void CustomCheckbox::SetValue(bool v) { theValue = v; Action.Raise(*this); }
// Raises Change with the new index and the previous one, read before the assignment.
void CustomPopupMenu::SetListIndex(int64 i) { auto p = theListIndex; theListIndex = i; Change.Raise(*this, i, p); }
// Appends an empty-string tag with each row, so Tag and Item keep the same length.
void CustomPopupMenu::AddRow(const String& t) { Item.push_back(t); Tag.push_back(Variant("")); }
