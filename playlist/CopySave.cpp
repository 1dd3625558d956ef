// Copying, saving, removing and clearing the playlist, and the list's keys, menu and mouse guard.
#include "controls/CustomIconButton.h"
#include "mainwindow/MainWindow.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/Timer.h"
#include "playlist/TrackItem.h"

namespace {

const String kLF = Text::Chr(10);

// The column-0 texts of the rows, top first; only the selected ones when selectedOnly.
std::vector<String> RowTexts(Listbox& list, bool selectedOnly) {
  std::vector<String> rows;
  const int64 count = list.ListCount();
  rows.reserve(static_cast<size_t>(count));
  for (int64 row = 0; row < count; ++row)
    if (!selectedOnly || list.Selected(row)) rows.push_back(list.Cell(row, 0));
  return rows;
}

}  // namespace

void MainWindow::CopyItems(bool all) {
  auto label = CopyInfoLabel();
  label->SetVisible(true);
  // Each copy schedules its own hide; the first one due hides the label.
  Timer::CallLater(5000, this, &MainWindow::HideCopyInfo);

  auto list = ItemsListbox();
  if (list->ListCount() == 0) {
    label->SetText("There are no items to copy");
    return;
  }

  Clipboard board;
  if (!all && list->SelectedRowCount() > 0) {
    board.SetText(Text::Join(RowTexts(*list, true), kLF));
    label->SetText("Selected items are copied to the clipboard");
  } else {
    board.SetText(Text::Join(RowTexts(*list, false), kLF));
    label->SetText("All items are copied to the clipboard");
  }
  board.Close();
}

void MainWindow::HideCopyInfo() { CopyInfoLabel()->SetVisible(false); }

void MainWindow::RemoveItems() {
  auto list = ItemsListbox();
  if (list->SelectedRowCount() == 0) return;
  const int64 count = list->ListCount();
  for (int64 row = 0; row < count; ++row) {
    if (!list->Selected(row)) continue;
    const int64 index = list->RowTagAt(row).IntegerValue();
    if (index >= 0 && index < static_cast<int64>(items.size())) items[static_cast<size_t>(index)]->Deleted = true;
  }
  RefreshListbox();
}

void MainWindow::SaveButton_Action(CustomIconButton& /*sender*/) {
  auto file = FolderItem::ShowSaveFileDialog(".txt", "My Vorlyn Playlist.txt");
  if (!file) return;
  const String text = Text::Join(RowTexts(*ItemsListbox(), false), kLF);
  // The stream replaces the file only once everything is written, so a failure leaves any
  // earlier file as it was; the user learns why.
  try {
    auto out = TextOutputStream::Create(*file);
    out->Write(text);
    out->Close();
  } catch (const IOException& e) {
    MessageBox("Your playlist could not be saved as \"" + file->NativePath() + "\".\n\n" + e.what());
  }
}

void MainWindow::CopyButton_Action(CustomIconButton& /*sender*/) { CopyItems(true); }

void MainWindow::ClearButton_Action(CustomIconButton& /*sender*/) {
  items.clear();
  RefreshListbox();
}

bool MainWindow::ItemsListbox_KeyDown(Listbox& /*sender*/, const String& key) {
  if (key == Text::Chr(8) || key == Text::Chr(127)) RemoveItems();
  // Every key stops here, so none reaches the list's own handling.
  return true;
}

bool MainWindow::ItemsListbox_ConstructContextualMenu(Listbox& /*sender*/, MenuItem& base, int64 /*x*/,
                                                      int64 /*y*/) {
  base.AddMenu(std::make_shared<MenuItem>("Copy"));
  base.AddMenu(std::make_shared<MenuItem>("Remove"));
  return false;
}

bool MainWindow::ItemsListbox_ContextualMenuAction(Listbox& sender, MenuItem& hitItem) {
  if (sender.SelectedRowCount() == 0) return false;
  if (Text::EqualsCI(hitItem.Text, "Copy"))
    CopyItems(false);
  else if (Text::EqualsCI(hitItem.Text, "Remove"))
    RemoveItems();
  return false;
}

bool MainWindow::ItemsListbox_MouseDown(Listbox& sender, int64 /*x*/, int64 /*y*/) {
  // An empty list shows no contextual menu.
  return IsContextualClick() && sender.ListCount() == 0;
}
