// Copy, save, remove and clear, through the buttons, keys and the contextual menu.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "PlaylistTest.h"
#include "controls/CustomButton.h"
#include "controls/CustomCheckbox.h"
#include "controls/CustomPopupMenu.h"
#include "playlist/FiltersWindow.h"

namespace playlist_test {
namespace {

const std::vector<Track> Five = {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}};

String ClipboardText() { return Clipboard().Text(); }

class CopySaveTest : public PlaylistTest {
 protected:
  void SetUp() override {
    PlaylistTest::SetUp();
    // The clipboard is seeded with "before" so that a copy which copies nothing can be told apart
    // from one that copies an empty text.
    Clipboard().SetText("before");
  }
  String LabelText() { return w->CopyInfoLabel()->Text(); }
  bool LabelVisible() { return w->CopyInfoLabel()->Visible(); }
  // The menu answer is queued before the click because the menu is answered as soon as it opens;
  // the point (20, 10) is inside the list, unlike the y of 150 used below the last row further
  // down.
  void ContextChoose(const String& item) {
    Support::AnswerMenu(item);
    Testing::ContextClick(*list, 20, 10);
  }
};

// The Copy button takes every visible row, numbered from 1 when numbers are on, and leaves the
// current selection untouched.
TEST_F(CopySaveTest, CopyButtonCopiesAllRowsEvenWithASelection) {
  SetOptions({.numbers = true});
  DropTracks(Five);
  Select({1, 3});
  EXPECT_FALSE(LabelVisible()) << "hidden when the window opens";
  Press(*w->CopyButton());
  EXPECT_EQ("1. A - 1\n2. B - 2\n3. C - 3\n4. D - 4\n5. E - 5", ClipboardText());
  EXPECT_EQ("All items are copied to the clipboard", LabelText());
  EXPECT_TRUE(LabelVisible());
  EXPECT_EQ(2, list->SelectedRowCount()) << "the selection stays";
}

TEST_F(CopySaveTest, ContextualCopyTakesTheSelectedRowsInListOrder) {
  SetOptions({});
  DropTracks({{"Ann", "Rain"}, {"Bo", "Sun"}, {"Cy", "Ice"}});
  // The rows are selected out of order on purpose: the clipboard below still lists Ann before Cy,
  // so the copy follows list order, not selection order.
  Select({2, 0});
  ContextChoose("Copy");
  ASSERT_EQ(1u, Support::Seen().menus.size());
  // The contextual menu offers exactly these two entries, in this order.
  EXPECT_EQ((std::vector<String>{"Copy", "Remove"}), Support::Seen().menus[0]);
  EXPECT_EQ("Ann - Rain\nCy - Ice", ClipboardText());
  EXPECT_EQ("Selected items are copied to the clipboard", LabelText());
  // Copying from the menu removes nothing from the list.
  EXPECT_EQ(3, list->ListCount());
}

TEST_F(CopySaveTest, OneRowCopiesAndSavesAsItsTextAlone) {
  SetOptions({.numbers = true});
  DropTracks({{"Die Ärzte", "Männer sind Schweine"}});
  Press(*w->CopyButton());
  EXPECT_EQ("1. Die Ärzte - Männer sind Schweine", ClipboardText());

  // The same single row is then saved to a file; the save dialog is answered with this path before
  // the button is pressed.
  const String path = Support::TempDir() + "/one.txt";
  Support::AnswerSaveDialog(path);
  Press(*w->SaveButton());
  // UTF-8, no byte-order mark, no line end after the last row.
  EXPECT_EQ("1. Die \xC3\x84rzte - M\xC3\xA4nner sind Schweine", Support::ReadFile(path));
}

TEST_F(CopySaveTest, CopyFromAnEmptyListLeavesTheClipboardAndHidesLater) {
  Press(*w->CopyButton());
  EXPECT_EQ("There are no items to copy", LabelText());
  EXPECT_TRUE(LabelVisible());
  EXPECT_EQ("before", ClipboardText());
  // The label stays for 5000 ms: it is still visible at 4999 and hides after one more millisecond.
  Support::TheClock().Advance(4999);
  EXPECT_TRUE(LabelVisible());
  Support::TheClock().Advance(1);
  EXPECT_FALSE(LabelVisible());
  EXPECT_EQ("There are no items to copy", LabelText()) << "hiding keeps the text";
}

// Traced: the first copy is at 0, the second at 3000, and the label hides at 3000 + 2000 = 5000,
// the same moment the first copy alone would have hidden it, even though the second copy changed
// the text.
TEST_F(CopySaveTest, TwoCopiesThreeSecondsApartHideTwoSecondsAfterTheSecond) {
  DropTracks({{"Ann", "Rain"}});
  Press(*w->CopyButton());
  Support::TheClock().Advance(3000);
  list->SetSelected(0, true);
  ContextChoose("Copy");
  EXPECT_EQ("Selected items are copied to the clipboard", LabelText());
  Support::TheClock().Advance(1999);
  EXPECT_TRUE(LabelVisible());
  Support::TheClock().Advance(1);
  EXPECT_FALSE(LabelVisible());
}

TEST_F(CopySaveTest, SaveWritesAllRowsToTheChosenFile) {
  SetOptions({.numbers = true});
  DropTracks({{"Ann", "Rain"}, {"Bo", "Sun"}, {"Cy", "Ice"}});
  Select({1});
  const String path = Support::TempDir() + "/list.txt";
  // The file already holds a longer text, so the exact match below shows that the save truncates
  // it rather than writing over its start.
  Support::WriteFile(path, "an older and much longer playlist\nwith two lines\n");
  Support::AnswerSaveDialog(path);
  Press(*w->SaveButton());

  ASSERT_EQ(1u, Support::Seen().saveDialogs.size());
  // The dialog receives the extension first and the suggested file name second.
  EXPECT_EQ(".txt", Support::Seen().saveDialogs[0].first);
  EXPECT_EQ("My Vorlyn Playlist.txt", Support::Seen().saveDialogs[0].second);
  EXPECT_EQ("1. Ann - Rain\n2. Bo - Sun\n3. Cy - Ice", Support::ReadFile(path)) << "replaced whole";
  EXPECT_EQ(1, list->SelectedRowCount());
  EXPECT_TRUE(Support::Seen().messages.empty());
  // Saving never shows the copy label and raises no message on success.
  EXPECT_FALSE(LabelVisible());
}

TEST_F(CopySaveTest, SavingAnEmptyListWritesAnEmptyFileAndCancelWritesNothing) {
  const String path = Support::TempDir() + "/empty.txt";
  Support::AnswerSaveDialog(path);
  Press(*w->SaveButton());
  EXPECT_TRUE(Support::FileExists(path));
  EXPECT_EQ("", Support::ReadFile(path));

  DropTracks({{"Ann", "Rain"}});
  // An empty answer stands for a cancelled dialog: the dialog is still counted, but the file
  // written earlier stays empty.
  Support::AnswerSaveDialog("");
  Press(*w->SaveButton());
  EXPECT_EQ(2u, Support::Seen().saveDialogs.size());
  EXPECT_EQ("", Support::ReadFile(path));
  EXPECT_TRUE(Support::Seen().messages.empty());
}

TEST_F(CopySaveTest, AFailedSaveNamesTheFileAndTheReasonAndKeepsTheOldFile) {
  SetOptions({});
  DropTracks({{"Ann", "Rain"}});
  Select({0});

  // The parent folder does not exist, so the save must fail, report this path in its message and
  // create nothing.
  const String missing = Support::TempDir() + "/no such folder/list.txt";
  Support::AnswerSaveDialog(missing);
  Press(*w->SaveButton());
  ASSERT_EQ(1u, Support::Seen().messages.size());
  EXPECT_NE(String::npos, Support::Seen().messages[0].find(missing));
  EXPECT_FALSE(Support::FileExists(missing));

  // The disk fills up part-way through the save: the file keeps its old content.
  const String folder = Support::TempDir() + "/full";
  const String path = folder + "/list.txt";
  Support::WriteFile(path, "old");
  {
    // For the rest of this block, writes are limited to 4 bytes, fewer than the 10 bytes of "Ann -
    // Rain", so the write fails with EFBIG; the limit ends when the object leaves the block.
    Support::FileSizeLimit full(4);
    Support::AnswerSaveDialog(path);
    Press(*w->SaveButton());
  }
  ASSERT_EQ(2u, Support::Seen().messages.size());
  const String& message = Support::Seen().messages[1];
  EXPECT_NE(String::npos, message.find(path)) << message;
  EXPECT_NE(String::npos, message.find(std::strerror(EFBIG))) << "the reason: " << message;
  EXPECT_EQ("old", Support::ReadFile(path));
  // The folder holds exactly one entry, list.txt, after the failed save.
  EXPECT_EQ(1u, std::distance(std::filesystem::directory_iterator(folder), {})) << "no temporary file left";
  EXPECT_EQ((std::vector<String>{"Ann - Rain"}), Rows());
  EXPECT_EQ(1, list->SelectedRowCount());
}

TEST_F(CopySaveTest, BackspaceAndDeleteRemoveTheSelectedRowsAndRenumber) {
  SetOptions({.numbers = true});
  DropTracks(Five);
  // The reset count shows whether the list model was rebuilt; pressing a key with nothing selected
  // must not change it.
  const int64 resets = Testing::ListModelResets(*list);
  Testing::PressKey(*list, "Backspace");
  EXPECT_EQ(resets, Testing::ListModelResets(*list)) << "no selection: no rebuild";
  EXPECT_EQ(5, list->ListCount());

  Select({0, 2});
  Testing::PressKey(*list, "Backspace");
  EXPECT_EQ((std::vector<String>{"1. B - 2", "2. D - 4", "3. E - 5"}), Rows());
  // The tags are indices into Items: removing rows 0 and 2 of five leaves items 1, 3 and 4.
  EXPECT_EQ((std::vector<int64>{1, 3, 4}), Tags());

  Select({1});
  Testing::PressKey(*list, "Delete");
  EXPECT_EQ((std::vector<String>{"1. B - 2", "2. E - 5"}), Rows());
  std::vector<bool> deleted;
  for (auto& item : w->Items()) deleted.push_back(item->Deleted);
  // Items keeps all five entries; items 0 and 2 are flagged by the Backspace and item 3 by the
  // Delete (row 1 then showed item 3).
  EXPECT_EQ((std::vector<bool>{true, false, true, true, false}), deleted);
}

// The owner-drawn controls cannot take the keyboard focus: after a click on any of them the
// focus stays on the list, and Delete or Backspace still remove the selected rows.
TEST_F(CopySaveTest, KeysStillReachTheListAfterAClickOnAnyOwnerDrawnControl) {
  SetOptions({});
  // Both answers are queued so that clicking Save or the format pop-up returns at once instead of
  // waiting on a dialog or menu.
  Support::AnswerSaveDialog("");  // the save dialog is cancelled
  Support::AnswerMenu("");        // the format pop-up is dismissed
  // Clicking Edit Filters opens a FiltersWindow; this closes it through its Cancel button before
  // the key press.
  auto closeSheet = [] {
    for (auto& open : Window::OpenWindows())
      if (auto sheet = std::dynamic_pointer_cast<class FiltersWindow>(open)) Testing::Click(*sheet->CancelButton(), 5, 5);
    Testing::ProcessEvents();
  };
  struct Case {
    const char* name;
    std::shared_ptr<Canvas> control;
    std::function<void()> after;
  };
  const Case cases[] = {
      {"Save", w->SaveButton(), nullptr},
      {"Copy", w->CopyButton(), nullptr},
      {"Clear", w->ClearButton(), nullptr},
      {"format pop-up", w->FormatPopupMenu(), nullptr},
      {"use filters", w->UseFiltersCheckbox(), nullptr},
      {"index numbers", w->AddIndexNumbersCheckbox(), nullptr},
      {"doubles", w->IgnoreBackToBackDoublesCheckbox(), nullptr},
      {"Edit Filters", w->EditFiltersButton(), closeSheet},
      {"banner", w->BannerCanvas(), nullptr},
      {"Brantel logo", w->BrantelCanvas(), nullptr},
      {"Vorlyn logo", w->VorlynCanvas(), nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.control);
    list->SetFocus();
    Testing::Click(*c.control, 5, 5);
    if (c.after) c.after();
    // Each case appends two rows named after the control and selects only the last of them.
    DropTracks({{c.name, "kept"}, {c.name, "removed"}});
    const int64 before = list->ListCount();
    list->SetSelected(before - 1, true);
    // The key alternates with the counter: n = 1 gives Delete, n = 2 gives Backspace, and so on.
    Testing::PressKeyInWindow(*w, ++n % 2 ? "Delete" : "Backspace");
    ASSERT_EQ(before - 1, list->ListCount());
    // Only the selected row goes, so the row before it, the "kept" one, becomes the last.
    EXPECT_EQ(String(c.name) + " - kept", list->Cell(before - 2, 0));
  }
}

TEST_F(CopySaveTest, RemovingEveryRowKeepsTheItemsUntilCleared) {
  DropTracks(Five);
  for (int64 r = 0; r < 5; ++r) list->SetSelected(r, true);
  ContextChoose("Remove");
  EXPECT_EQ(0, list->ListCount());
  // With every row removed, the list is empty but Items still holds all five flagged entries; only
  // Clear drops them.
  EXPECT_EQ(5u, w->Items().size());

  Press(*w->ClearButton());
  EXPECT_TRUE(w->Items().empty());
  EXPECT_EQ(0, list->ListCount());
}

TEST_F(CopySaveTest, ClearEmptiesTheModelWithoutAsking) {
  DropTracks(Five);
  Press(*w->ClearButton());
  EXPECT_TRUE(w->Items().empty());
  EXPECT_EQ(0, list->ListCount());
  EXPECT_TRUE(Support::Seen().messages.empty());
  DropTracks({{"Ann", "Rain"}});
  // After a Clear, the first new item gets index 0 again.
  EXPECT_EQ((std::vector<int64>{0}), Tags()) << "indices start afresh";
}

TEST_F(CopySaveTest, EveryKeyIsReportedHandled) {
  DropTracks(Five);
  list->SetSelected(2, true);
  // Arrow keys, Return, Tab and letters, as the list hands them over: none removes a row.
  for (std::uint32_t code : std::vector<std::uint32_t>{28, 29, 30, 31, 13, 9, 27, 1, 4, 11, 12, 'a', 'Z', ' ', 0xE4})
    EXPECT_TRUE(list->KeyDown.Raise(*list, Text::Chr(code))) << code;
  EXPECT_EQ(5, list->ListCount());

  // Through the widget: the list never sees the keys, so the arrows do not move the selection.
  for (const char* key : {"Down", "Up", "Left", "Right", "Return", "x"}) Testing::PressKey(*list, key);
  EXPECT_TRUE(list->Selected(2));
  EXPECT_EQ(1, list->SelectedRowCount());
  EXPECT_EQ(5, list->ListCount());

  // Code 127 removes the selected row, leaving four; code 8 afterwards finds no selection and
  // removes nothing.
  EXPECT_TRUE(list->KeyDown.Raise(*list, Text::Chr(127)));
  EXPECT_EQ(4, list->ListCount());
  EXPECT_TRUE(list->KeyDown.Raise(*list, Text::Chr(8))) << "also without a selection";
  EXPECT_EQ(4, list->ListCount());
}

TEST_F(CopySaveTest, ContextualMenuOnAnEmptyListOrWithoutSelection) {
  Support::AnswerMenu("Copy");
  // On an empty list the context click opens no menu at all.
  Testing::ContextClick(*list, 20, 10);
  EXPECT_TRUE(Support::Seen().menus.empty()) << "an empty list opens no menu";
  EXPECT_FALSE(LabelVisible());

  DropTracks(Five);
  // Below the last row, so that the click selects nothing.
  Support::AnswerMenu("Copy");
  Testing::ContextClick(*list, 20, 150);
  Support::AnswerMenu("Remove");
  Testing::ContextClick(*list, 20, 150);
  ASSERT_EQ(0, list->SelectedRowCount());
  // Both menus open, but with no row selected neither Copy nor Remove changes the clipboard, the
  // label or the rows.
  EXPECT_EQ(2u, Support::Seen().menus.size());
  EXPECT_EQ("before", ClipboardText());
  EXPECT_FALSE(LabelVisible());
  EXPECT_EQ(5, list->ListCount());
}

}  // namespace
}  // namespace playlist_test
