// The single-choice pop-up: Change on every assignment and pick, its rows, and its look.
#include <any>

#include "ControlsFixture.h"
#include "controls/CustomPopupMenu.h"
#include "platform/Exceptions.h"
#include "platform/MenuBar.h"
#include "platform/Seams.h"
#include "support/Support.h"

namespace {

// Records each Change as a (now, before) pair and checks that ListIndex already holds now when the
// handler runs.
class PopupMenuTest : public OnWindow {
 protected:
  std::shared_ptr<CustomPopupMenu> MakeMenu(std::vector<String> rows) {
    auto m = Place<CustomPopupMenu>(109, 24);
    for (auto& r : rows) m->AddRow(r);
    m->Change.AddHandler([this](CustomPopupMenu& sender, int64 now, int64 before) {
      EXPECT_EQ(now, sender.ListIndex());
      changes.emplace_back(now, before);
    });
    return m;
  }
  std::vector<std::pair<int64, int64>> changes;
};

using Changes = std::vector<std::pair<int64, int64>>;

}  // namespace

// SetListIndex raises Change on every call, the repeated 1 included; before is -1 for the first,
// as nothing was selected yet.
TEST_F(PopupMenuTest, EveryAssignmentRaisesChangeWithThePreviousIndex) {
  auto m = MakeMenu({"Artist - Title", "Title - Artist"});
  m->SetListIndex(1);
  m->SetListIndex(1);
  m->SetListIndex(0);
  EXPECT_EQ((Changes{{1, -1}, {1, 1}, {0, 1}}), changes);
  EXPECT_EQ("Artist - Title", m->SelectedText());
}

// AnswerMenu picks the entry with that text; picking the selected row again still raises (1, 1).
// Seen().menus records the entries of each menu shown.
TEST_F(PopupMenuTest, PickingAnEntrySelectsItsRowEvenWhenAlreadySelected) {
  auto m = MakeMenu({"Artist - Title", "Title - Artist"});
  Support::AnswerMenu("Title - Artist");
  Testing::Click(*m, 10, 10);
  Testing::Click(*m, 10, 10);
  EXPECT_EQ(1, m->ListIndex());
  EXPECT_EQ((Changes{{1, -1}, {1, 1}}), changes);
  ASSERT_EQ(2u, Support::Seen().menus.size());
  EXPECT_EQ((std::vector<String>{"Artist - Title", "Title - Artist"}), Support::Seen().menus[0]);
}

TEST_F(PopupMenuTest, MenuMarksTheSelectedRowAndTagsEachEntryWithItsIndex) {
  auto m = MakeMenu({"a", "b", "c"});
  m->SetListIndex(2);
  changes.clear();
  std::vector<bool> checked;
  std::vector<int64> tags;
  // The seam stands in for showing the menu: it reads each entry's Checked mark and int64 Tag,
  // then picks entry 0, which moves the index from 2 to 0.
  Seams::Current().popUpMenu = [&](MenuItem& menu) -> std::shared_ptr<MenuItem> {
    for (int64 i = 0; i < menu.Count(); ++i) {
      checked.push_back(menu.Item(i)->Checked);
      tags.push_back(std::any_cast<int64>(menu.Item(i)->Tag));
    }
    return menu.Item(0);
  };
  Testing::Click(*m, 10, 10);
  EXPECT_EQ((std::vector<bool>{false, false, true}), checked);
  EXPECT_EQ((std::vector<int64>{0, 1, 2}), tags);
  EXPECT_EQ((Changes{{0, 2}}), changes);
}

// An empty answer dismisses the menu and leaves the index at 0; with no rows a menu without
// entries is still shown and the index stays -1; neither raises Change.
TEST_F(PopupMenuTest, DismissedOrEmptyMenuChangesNothing) {
  auto m = MakeMenu({"Artist - Title", "Title - Artist"});
  m->SetListIndex(0);
  changes.clear();
  Support::AnswerMenu("");
  Testing::Click(*m, 10, 10);
  EXPECT_EQ(0, m->ListIndex());

  m->DeleteAllRows();
  Support::AnswerMenu("Artist - Title");
  Testing::Click(*m, 10, 10);
  EXPECT_EQ(-1, m->ListIndex());
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(std::vector<String>{}, Support::Seen().menus.back());
}

// Matching ignores case and returns the first matching row, so "TITLE - ARTIST" finds row 1, not
// row 2; a partial or empty text returns -1 and changes nothing.
TEST_F(PopupMenuTest, SelectItemIgnoresCaseAndTakesTheFirstMatch) {
  auto m = MakeMenu({"Artist - Title", "Title - Artist", "title - artist"});
  struct Case {
    String text;
    int64 answer, index;
  };
  const std::vector<Case> cases = {
      {"TITLE - ARTIST", 1, 1},
      {"artist - title", 0, 0},
      {"Artist", -1, 0},  // no row: nothing changes
      {"", -1, 0},
  };
  for (const auto& c : cases) {
    changes.clear();
    EXPECT_EQ(c.answer, m->SelectItem(c.text)) << c.text;
    EXPECT_EQ(c.index, m->ListIndex()) << c.text;
    EXPECT_EQ(c.answer >= 0 ? 1u : 0u, changes.size()) << c.text;
  }
  m->SelectItem("artist - title");
  EXPECT_EQ((Changes{{0, 0}}), changes) << "selecting the selected row reports it again";
}

// DeleteAllRows empties the rows and their tags and sets the index to -1 without raising Change,
// so the next assignment reports -1 as before.
TEST_F(PopupMenuTest, DeleteAllRowsResetsTheSelectionSilently) {
  auto m = MakeMenu({"a", "b"});
  m->SetListIndex(1);
  changes.clear();
  m->DeleteAllRows();
  EXPECT_EQ(0, m->ListCount());
  EXPECT_EQ(0u, m->Tag.size());
  EXPECT_EQ(-1, m->ListIndex());
  EXPECT_TRUE(changes.empty());
  m->SetListIndex(0);
  EXPECT_EQ((Changes{{0, -1}}), changes);
}

// The selection is an index number, not a row: rows inserted or removed before it shift which row
// it names, and it may point past the rows, where SelectedText is empty. Only the two SetListIndex
// calls raise Change.
TEST_F(PopupMenuTest, RowEditsKeepTheIndexNumber) {
  auto m = MakeMenu({});
  m->SetListIndex(0);  // before any row, as the main window's layout does
  EXPECT_EQ("", m->SelectedText());
  m->AddRow("b");
  EXPECT_EQ("b", m->SelectedText());
  m->InsertRow(0, "a");
  m->InsertRow(2, "c");  // at the end appends
  EXPECT_EQ((std::vector<String>{"a", "b", "c"}), m->Item);
  ASSERT_EQ(3u, m->Tag.size());
  // Tag grows with each row, with an empty entry for a row inserted without one.
  EXPECT_EQ("", m->Tag[2].StringValue());
  EXPECT_EQ("a", m->SelectedText());
  m->RemoveRow(0);
  EXPECT_EQ("b", m->SelectedText());
  m->SetListIndex(1);
  m->RemoveRow(1);
  EXPECT_EQ(1, m->ListIndex());
  EXPECT_EQ("", m->SelectedText()) << "an index past the rows names no row";
  EXPECT_EQ(2u, changes.size()) << "row edits raise nothing";

  // With one row left, inserting at 5 or removing at -1 or 1 throws, and the rows stay as they
  // were.
  EXPECT_THROW(m->InsertRow(5, "x"), OutOfBoundsException);
  EXPECT_THROW(m->RemoveRow(-1), OutOfBoundsException);
  EXPECT_THROW(m->RemoveRow(1), OutOfBoundsException);
  EXPECT_EQ((std::vector<String>{"b"}), m->Item);
}

// Row 0 is long enough to reach the arrow box at the right; nonGreyIn counts non-grey pixels in
// columns x0 to x1 - 1 between the top and bottom frame rows.
TEST_F(PopupMenuTest, PaintsFieldFrameTextAndArrowBox) {
  const Color grey = 0x606060, white = 0xFFFFFF;
  auto m = MakeMenu({"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", ""});
  const int w = 109, h = 24;
  auto nonGreyIn = [&](const Picture& p, int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 1; y < h - 1; ++y) n += p.PixelAt(x, y) != grey;
    return n;
  };

  m->SetListIndex(1);  // an empty row: fill, frame and arrow only
  auto empty = Testing::Render(*m);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {w - 1, h - 1}, {0, h - 1}, {w - 1, 0}})
    EXPECT_EQ(white, empty->PixelAt(x, y)) << x << "," << y;
  EXPECT_EQ(grey, empty->PixelAt(1, 1));
  EXPECT_EQ(0, nonGreyIn(*empty, 1, w - 24)) << "no text";
  EXPECT_GT(nonGreyIn(*empty, w - 18, w - 1), 0) << "the arrow";

  m->SetListIndex(0);
  auto full = Testing::Render(*m);
  EXPECT_GT(nonGreyIn(*full, 4, w - 28), 0) << "the text";
  // Columns 85 to 89 stay grey under the long text: the arrow box is painted over it, and the
  // arrow itself lies further right.
  EXPECT_EQ(0, nonGreyIn(*full, w - 24, w - 19)) << "the arrow box covers the long text";
  EXPECT_EQ(grey, full->PixelAt(w - 24, h / 2));
}
