// The platform list box driven as a person and the program drive it: rows and tags, rebuilds,
// selection, scrolling, keys, drops, the contextual menu, the mouse guard and cell painting.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/Clipboard.h"
#include "platform/Exceptions.h"
#include "platform/Listbox.h"
#include "platform/Seams.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "platform/testing/Testing.h"
#include "platform/testing/TestingList.h"
#include "support/Support.h"

namespace {

constexpr int kRow = 20;

class ListboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_shared<Window>();
    window->SetWidth(320);
    window->SetHeight(240);
    list = window->NewControl<Listbox>("L");
    list->SetBounds(0, 0, 300, 200);
    list->SetHasBorder(false);
    list->SetRowSelectionType(1);
    window->Show();
    Testing::ProcessEvents();
  }
  void TearDown() override {
    list.reset();
    window.reset();
    Testing::ProcessEvents();
  }

  // What the program's row builder does: remember, empty, fill, set back.
  void Rebuild(int64 count, const String& prefix = "row ") {
    int64 pos = list->ScrollPosition();
    list->DeleteAllRows();
    for (int64 i = 0; i < count; ++i) {
      list->AddRow(std::vector<String>{prefix + Text::Str(i)});
      list->SetRowTagAt(list->LastRowIndex(), Variant(i));
    }
    list->SetScrollPosition(pos);
  }

  // The middle of a row's cell, in the list's coordinates (no border).
  static int RowY(int64 visibleIndex) { return static_cast<int>(visibleIndex) * kRow + kRow / 2; }

  std::shared_ptr<Window> window;
  std::shared_ptr<Listbox> list;
};

TEST_F(ListboxTest, RowsCellsAndTagsFollowTheirRows) {
  EXPECT_EQ(list->ListCount(), 0);
  EXPECT_EQ(list->LastRowIndex(), -1);

  // What the list's Open handler does: one row in and out again leaves it empty.
  list->AddRow("");
  list->RemoveRow(0);
  EXPECT_EQ(list->ListCount(), 0);

  list->AddRow("first");
  list->AddRow(std::vector<String>{"second", "second b"});
  list->AddRow("third");
  EXPECT_EQ(list->ListCount(), 3);
  EXPECT_EQ(list->LastRowIndex(), 2);
  list->SetRowTagAt(1, Variant(int64{7}));
  list->SetRowTagAt(2, Variant(int64{9}));
  EXPECT_TRUE(list->RowTagAt(0).IsNil());
  EXPECT_EQ(list->Cell(1, 1), "second b");
  EXPECT_EQ(list->Cell(0, 1), "");

  list->SetCell(2, 0, "third changed");
  list->RemoveRow(0);
  ASSERT_EQ(list->ListCount(), 2);
  EXPECT_EQ(list->Cell(0, 0), "second");
  EXPECT_EQ(list->RowTagAt(0).IntegerValue(), 7);
  EXPECT_EQ(list->Cell(1, 0), "third changed");
  EXPECT_EQ(list->RowTagAt(1).IntegerValue(), 9);

  EXPECT_THROW(list->Cell(2, 0), OutOfBoundsException);
  EXPECT_THROW(list->RowTagAt(-1), OutOfBoundsException);
  EXPECT_THROW(list->RemoveRow(5), OutOfBoundsException);
  EXPECT_FALSE(list->Selected(2));  // past the end: never selected, no error

  list->DeleteAllRows();
  EXPECT_EQ(list->ListCount(), 0);
  EXPECT_EQ(list->LastRowIndex(), -1);
  Testing::ProcessEvents();
  EXPECT_EQ(list->SelectedRowCount(), 0);
}

// Many changed and removed rows leave most of the list's text behind; what the rows show stays theirs.
TEST_F(ListboxTest, TextsStayWithTheirRowsThroughManyChangesAndRemovals) {
  std::vector<String> texts;
  for (int i = 0; i < 400; ++i) {
    texts.push_back("a fairly long row text, number " + Text::Str(i));
    list->AddRow(texts.back());
    list->SetRowTagAt(i, Variant(int64{i}));
  }
  std::vector<int64> tags(400);
  for (int i = 0; i < 400; ++i) tags[i] = i;
  for (int round = 0; round < 3; ++round) {
    for (size_t r = 0; r < texts.size(); r += 2) {
      texts[r] = "changed " + Text::Str(round) + " " + Text::Str(static_cast<int64>(r)) + " of a long row";
      list->SetCell(static_cast<int64>(r), 0, texts[r]);
    }
    for (size_t r = 1; r < texts.size(); r += 3) {
      list->RemoveRow(static_cast<int64>(r));
      texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(r));
      tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(r));
    }
  }
  ASSERT_EQ(list->ListCount(), static_cast<int64>(texts.size()));
  for (size_t r = 0; r < texts.size(); ++r) {
    EXPECT_EQ(list->Cell(static_cast<int64>(r), 0), texts[r]) << r;
    EXPECT_EQ(list->RowTagAt(static_cast<int64>(r)).IntegerValue(), tags[r]) << r;
  }
}

TEST_F(ListboxTest, OneModelResetPerRebuild) {
  Rebuild(10);
  Testing::ProcessEvents();

  // The full row builder's sequence, with the scroll position read and set back.
  int64 before = Testing::ListModelResets(*list);
  Rebuild(500);
  Testing::ProcessEvents();
  EXPECT_EQ(Testing::ListModelResets(*list), before + 1);
  EXPECT_EQ(list->ListCount(), 500);

  // A rebuild with no call that needs the view still ends its reset from the event loop, once.
  before = Testing::ListModelResets(*list);
  list->DeleteAllRows();
  list->DeleteAllRows();
  for (int i = 0; i < 30; ++i) list->AddRow("again " + Text::Str(i));
  EXPECT_EQ(Testing::ListModelResets(*list), before);
  Testing::ProcessEvents();
  EXPECT_EQ(Testing::ListModelResets(*list), before + 1);
  list->SetSelected(29, true);  // the view knows all 30 rows
  EXPECT_TRUE(list->Selected(29));
  EXPECT_EQ(Testing::ListModelResets(*list), before + 1);
}

TEST_F(ListboxTest, SelectionThroughTheModelAndAcrossARebuild) {
  Rebuild(5);
  list->SetSelected(1, true);
  list->SetSelected(3, true);
  EXPECT_EQ(list->SelectedRowCount(), 2);
  EXPECT_TRUE(list->Selected(1));
  EXPECT_FALSE(list->Selected(2));
  EXPECT_TRUE(list->Selected(3));
  list->SetSelected(1, false);
  EXPECT_EQ(list->SelectedRowCount(), 1);

  // New rows are unselected, also when read before the view caught up.
  list->DeleteAllRows();
  for (int i = 0; i < 5; ++i) list->AddRow("new " + Text::Str(i));
  EXPECT_FALSE(list->Selected(3));
  EXPECT_EQ(list->SelectedRowCount(), 0);
  list->SetSelected(4, true);
  EXPECT_TRUE(list->Selected(4));

  // A click selects the row under the pointer.
  Testing::Click(*list, 50, RowY(2));
  EXPECT_TRUE(list->Selected(2));
  EXPECT_EQ(list->SelectedRowCount(), 1);

  // One row at a time when the list is set so.
  list->SetRowSelectionType(0);
  list->SetSelected(0, true);
  list->SetSelected(3, true);
  EXPECT_EQ(list->SelectedRowCount(), 1);
  EXPECT_TRUE(list->Selected(3));
}

TEST_F(ListboxTest, RequiresSelectionKeepsTheSelectionOnAClickBelowTheRows) {
  Rebuild(3);
  for (bool keep : {true, false}) {
    list->RequiresSelection = keep;
    list->SetSelected(1, true);
    Testing::Click(*list, 50, RowY(6));
    EXPECT_EQ(list->Selected(1), keep);
    Testing::Click(*list, 50, RowY(2));
    EXPECT_TRUE(list->Selected(2)) << "a row is still chosen by a click";
    EXPECT_EQ(list->SelectedRowCount(), 1);
  }
}

TEST_F(ListboxTest, ScrollPositionIsSetBackAfterARebuildAndClamped) {
  Rebuild(1000);
  list->SetScrollPosition(500);
  EXPECT_EQ(list->ScrollPosition(), 500);

  Rebuild(1000, "again ");
  EXPECT_EQ(list->ScrollPosition(), 500);
  Testing::ProcessEvents();
  EXPECT_EQ(list->ScrollPosition(), 500);
  // The view really shows row 500 at the top.
  Testing::Click(*list, 50, RowY(0));
  EXPECT_TRUE(list->Selected(500));
  EXPECT_EQ(list->Cell(500, 0), "again 500");

  // Beyond the rows: the last page is shown, its last row at the bottom.
  list->SetScrollPosition(5000);
  Testing::ProcessEvents();
  const int64 top = list->ScrollPosition();
  const int64 fullRows = 200 / kRow;
  EXPECT_EQ(top, 1000 - fullRows);
  Testing::Click(*list, 50, RowY(fullRows - 1));
  EXPECT_TRUE(list->Selected(999));

  // A rebuild with fewer rows keeps what still fits.
  Rebuild(25);
  Testing::ProcessEvents();
  EXPECT_EQ(list->ScrollPosition(), 25 - fullRows);
  list->SetScrollPosition(-3);
  EXPECT_EQ(list->ScrollPosition(), 0);
  Rebuild(0);
  EXPECT_EQ(list->ScrollPosition(), 0);

  // Emptying and refilling alone starts from the top: the position comes back only by setting it.
  Rebuild(1000);
  list->SetScrollPosition(500);
  list->DeleteAllRows();
  for (int i = 0; i < 1000; ++i) list->AddRow("row " + Text::Str(i));
  EXPECT_EQ(list->ScrollPosition(), 0);
  Testing::ProcessEvents();
  EXPECT_EQ(list->ScrollPosition(), 0);
}

TEST(ListboxBeforeShow, ScrollPositionSetBeforeTheWindowIsShownIsApplied) {
  auto window = std::make_shared<Window>();
  window->SetWidth(320);
  window->SetHeight(240);
  auto list = window->NewControl<Listbox>("L");
  list->SetBounds(0, 0, 300, 200);
  list->DeleteAllRows();
  for (int i = 0; i < 1000; ++i) list->AddRow("row " + Text::Str(i));
  list->SetScrollPosition(700);
  EXPECT_EQ(list->ScrollPosition(), 700);
  window->Show();
  Testing::ProcessEvents();
  EXPECT_EQ(list->ScrollPosition(), 700);
}

TEST_F(ListboxTest, KeysReachTheProgramAsOneCharacterTexts) {
  std::vector<String> keys;
  bool claim = true;
  list->KeyDown.AddHandler([&](Listbox&, const String& key) {
    keys.push_back(key);
    return claim;
  });
  const std::vector<std::pair<String, String>> cases = {
      {"Backspace", "\x08"}, {"Delete", "\x7F"}, {"Left", "\x1C"}, {"Right", "\x1D"},
      {"Up", "\x1E"},        {"Down", "\x1F"},   {"Return", "\x0D"}, {"Tab", "\x09"},
      {"a", "a"},            {"ä", "ä"}};
  // With a second control to take the focus, Tab must still reach the list first.
  auto other = window->NewControl<Listbox>("Other");
  other->SetBounds(0, 205, 100, 30);
  list->SetFocus();
  for (const auto& [name, expected] : cases) {
    keys.clear();
    Testing::PressKey(*list, name);
    ASSERT_EQ(keys.size(), 1u) << name;
    EXPECT_EQ(keys[0], expected) << name;
  }

  // A claimed key ends the list's own handling; an unclaimed one moves the selection.
  Rebuild(5);
  list->SetRowSelectionType(0);
  list->SetSelected(0, true);
  Testing::Click(*list, 50, RowY(0));
  Testing::PressKey(*list, "Down");
  EXPECT_TRUE(list->Selected(0));
  EXPECT_FALSE(list->Selected(1));
  claim = false;
  Testing::PressKey(*list, "Down");
  EXPECT_TRUE(list->Selected(1));
  EXPECT_FALSE(list->Selected(0));
}

TEST_F(ListboxTest, AnExceptionInAHandlerStaysOutOfTheEventLoop) {
  std::vector<String> reported;
  Seams::Current().unhandledException = [&](const std::exception& e) { reported.push_back(e.what()); };
  list->KeyDown.AddHandler([](Listbox&, const String&) -> bool { throw IOException("disk gone"); });
  Testing::PressKey(*list, "x");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("disk gone"), String::npos);
}

struct DropSeen {
  int drops = 0;
  bool firstIsFile = false;
  std::vector<String> paths;  // "" for an item that is not a file
  int64 action = -1;
};

void RecordDrops(Listbox& list, DropSeen& seen) {
  list.DropObject.AddHandler([&seen](Listbox&, DragItem& item, int64 action) {
    ++seen.drops;
    seen.action = action;
    seen.firstIsFile = item.FolderItemAvailable();
    seen.paths.clear();
    do {
      auto f = item.FolderItem();
      seen.paths.push_back(f ? f->NativePath() : String());
    } while (item.NextItem());
  });
}

TEST_F(ListboxTest, FileDropsDeliverDecodedPathsInOrder) {
  namespace fs = std::filesystem;
  const String dir = Support::TempDir() + "/drops";
  const std::vector<String> files = {dir + "/with space & 100%.mp3", dir + "/Ünïcødé ß 名前.m4a",
                                     dir + "/plain.ogg"};
  for (const auto& f : files) Support::WriteFile(f, "x");

  DropSeen seen;
  RecordDrops(*list, seen);
  Testing::DropFiles(*list, files);
  EXPECT_EQ(seen.drops, 0) << "drops are taken only after AcceptFileDrop";

  list->AcceptFileDrop(FileType{});
  Testing::DropFiles(*list, files);
  ASSERT_EQ(seen.drops, 1);
  EXPECT_TRUE(seen.firstIsFile);
  EXPECT_EQ(seen.paths, files);
  for (const auto& p : seen.paths) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_EQ(seen.action, 1);  // copy, as a file manager proposes
}

TEST_F(ListboxTest, FileDropsKeepNamesThatAreNotUtf8AndFetchTheListOnce) {
  // A Latin-1 name from an old disk: "Café.mp3" with é as the single byte E9.
  const String dir = Support::TempDir() + "/latin1";
  const String file = dir + "/Caf\xE9.mp3";
  Support::WriteFile(file, "x");
  list->AcceptFileDrop(FileType{});
  DropSeen seen;
  RecordDrops(*list, seen);
  const int fetches = Testing::DropFiles(*list, {file, dir + "/plain.ogg"});
  ASSERT_EQ(seen.drops, 1);
  EXPECT_EQ(seen.paths, (std::vector<String>{file, dir + "/plain.ogg"})) << "the name's bytes, unchanged";
  EXPECT_EQ(fetches, 1) << "the file list is taken from the drag source once, at the drop";
}

TEST_F(ListboxTest, OnlyDragsThatCarryFilesAreTaken) {
  list->AcceptFileDrop(FileType{});
  DropSeen seen;
  RecordDrops(*list, seen);
  Testing::DropText(*list, "just words");
  EXPECT_EQ(seen.drops, 0) << "plain text is refused";

  // A list of addresses is judged by its kind; the items that are not files come as such.
  Testing::DropURIs(*list, {"https://example.org/a.mp3", "file:///music/b.mp3"});
  ASSERT_EQ(seen.drops, 1);
  EXPECT_FALSE(seen.firstIsFile);
  EXPECT_EQ(seen.paths, (std::vector<String>{"", "/music/b.mp3"}));
}

TEST_F(ListboxTest, AddressesWithoutALocalFileAreRefusedAndKeepTheSelection) {
  list->AcceptFileDrop(FileType{});
  DropSeen seen;
  RecordDrops(*list, seen);
  Rebuild(4);
  list->SetSelected(1, true);
  list->SetSelected(3, true);
  const int64 resets = Testing::ListModelResets(*list);

  Testing::DropURIs(*list, {"http://example.org/song.mp3", "mailto:someone@example.org"});
  Testing::ProcessEvents();
  EXPECT_EQ(seen.drops, 0) << "web links only bring no file";
  EXPECT_EQ(resets, Testing::ListModelResets(*list));
  EXPECT_TRUE(list->Selected(1) && list->Selected(3));
  EXPECT_EQ(list->SelectedRowCount(), 2);
  EXPECT_EQ(Testing::OverrideCursor(), "");

  // A comment line is no address either; one local file anywhere makes the drop.
  Testing::DropURIs(*list, {"# from a browser", "https://example.org/a.mp3", "file:///music/b.mp3"});
  ASSERT_EQ(seen.drops, 1);
  EXPECT_EQ(seen.paths, (std::vector<String>{"", "/music/b.mp3"}));
}

// How a text/uri-list line names a local file: the bytes of its path, percent-decoded.
TEST(DragItemAddresses, LinesNameThePathsBytes) {
  const std::vector<std::pair<String, std::optional<String>>> cases = {
      {"file:///music/a%20b.mp3", "/music/a b.mp3"},
      {"FILE:///Music/X.mp3", "/Music/X.mp3"},
      {"file:/music/a.mp3", "/music/a.mp3"},
      {"file:///Caf%E9.mp3", "/Caf\xE9.mp3"},               // Latin-1 byte, kept as is
      {"file:///%C3%84lbum/%e2%82%AC.ogg", "/\xC3\x84lbum/\xE2\x82\xAC.ogg"},
      {"file:///100%25%zz%4.mp3", "/100%%zz%4.mp3"},      // a stray % stays
      {"file:///a.mp3?x=1#part", "/a.mp3"},
      {"file://Server/share/a.mp3", "//server/share/a.mp3"},
      {"file://user@host:21/a.mp3", "//host/a.mp3"},
      {"http://example.org/a.mp3", std::nullopt},
      {"https://example.org/file:///a.mp3", std::nullopt},
      {"mailto:someone@example.org", std::nullopt},
      {"files:///a.mp3", std::nullopt},
      {"/music/a.mp3", std::nullopt},
  };
  for (const auto& [line, path] : cases) EXPECT_EQ(DragItem::LocalPath(line), path) << line;
}

// The text/uri-list bytes that file managers, browsers and editors send, as an X11 drop delivers
// them: which items arrive as which paths ("" for an item that is no file), or no drop at all.
TEST_F(ListboxTest, DropFormsOfOtherPrograms) {
  using namespace std::string_literals;
  list->AcceptFileDrop(FileType{});
  DropSeen seen;
  RecordDrops(*list, seen);
  struct Case {
    const char* form;
    String bytes;
    std::vector<String> paths;  // empty: the drop is refused
  };
  const std::vector<Case> cases = {
      {"CR LF", "file:///a.mp3\r\nfile:///b.mp3\r\n", {"/a.mp3", "/b.mp3"}},
      {"LF, none after the last", "file:///a.mp3\nfile:///b.mp3", {"/a.mp3", "/b.mp3"}},
      {"byte-order mark", "\xEF\xBB\xBF" "file:///a.mp3\r\n", {"/a.mp3"}},
      {"mark, then two files", "\xEF\xBB\xBF" "file:///a.mp3\r\nfile:///b.mp3\r\n", {"/a.mp3", "/b.mp3"}},
      {"one mark only", "\xEF\xBB\xBF\xEF\xBB\xBF" "file:///a.mp3\r\n", {}},
      {"mark before a later line", "file:///a.mp3\r\n\xEF\xBB\xBF" "file:///b.mp3\r\n", {"/a.mp3", ""}},
      {"localhost", "file://localhost/music/a.mp3\r\n", {"/music/a.mp3"}},
      {"LOCALHOST", "file://LOCALHOST/a.mp3\r\nfile://LocalHost/b%20c.mp3\r\n", {"/a.mp3", "/b c.mp3"}},
      {"mark and localhost", "\xEF\xBB\xBF" "file://localhost/a.mp3", {"/a.mp3"}},
      {"another host", "file://server/a.mp3\r\nfile://localhost.lan/b.mp3\r\n",
       {"//server/a.mp3", "//localhost.lan/b.mp3"}},
      {"raw Latin-1", "file:///music/Caf\xE9.mp3\r\nfile:///\xC4lbum/T.ogg\r\n",
       {"/music/Caf\xE9.mp3", "/\xC4lbum/T.ogg"}},
      {"raw UTF-8 and spaces", "file:///m/Ünï cødé 名前.m4a\r\n", {"/m/Ünï cødé 名前.m4a"}},
      {"NUL at the end", "file:///a.mp3\r\nfile:///b.mp3\r\n\0"s, {"/a.mp3", "/b.mp3"}},
      {"NUL after the last address", "file:///a.mp3\0"s, {"/a.mp3"}},
      {"comments, blank lines, blanks", "# comment\r\n\r\n  file:///a.mp3 \r\nhttp://x/b\n\nfile:///c.mp3\r\n\0"s,
       {"/a.mp3", "", "/c.mp3"}},
      {"a comment only", "# file:///a.mp3\r\n", {}},
  };
  for (const auto& c : cases) {
    const int before = seen.drops;
    seen.paths.clear();
    Testing::DropURIList(*list, c.bytes);
    EXPECT_EQ(seen.drops - before, c.paths.empty() ? 0 : 1) << c.form;
    EXPECT_EQ(seen.paths, c.paths) << c.form;
  }
}

// The busy cursor shows from the start of the drop until the rows are laid out, and is gone on
// every way out.
TEST_F(ListboxTest, BusyCursorShowsWhileADropIsTaken) {
  Support::WriteFile(Support::TempDir() + "/a.mp3", "x");
  list->AcceptFileDrop(FileType{});
  std::vector<String> during;
  bool fail = false;
  list->DropObject.AddHandler([&](Listbox&, DragItem&, int64) {
    during.push_back(Testing::OverrideCursor());
    Rebuild(50, "dropped ");
    if (fail) throw IOException("disk gone");
  });
  std::vector<String> reported;
  Seams::Current().unhandledException = [&](const std::exception& e) { reported.push_back(e.what()); };

  Testing::DropFiles(*list, {Support::TempDir() + "/a.mp3"});
  EXPECT_EQ(Testing::OverrideCursor(), "");
  fail = true;
  Testing::DropFiles(*list, {Support::TempDir() + "/a.mp3"});
  EXPECT_EQ(Testing::OverrideCursor(), "") << "restored after a handler threw";
  EXPECT_EQ(during, (std::vector<String>{"busy", "busy"}));
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(list->ListCount(), 50);
}

TEST_F(ListboxTest, DropHandlerMayRebuildTheRows) {
  Support::WriteFile(Support::TempDir() + "/a.mp3", "x");
  list->AcceptFileDrop(FileType{});
  list->DropObject.AddHandler([this](Listbox&, DragItem&, int64) { Rebuild(3, "dropped "); });
  Testing::DropFiles(*list, {Support::TempDir() + "/a.mp3"});
  Testing::ProcessEvents();
  ASSERT_EQ(list->ListCount(), 3);
  Testing::Click(*list, 50, RowY(2));
  EXPECT_TRUE(list->Selected(2));
}

TEST_F(ListboxTest, ContextualMenuShowsTheItemsAppendedAndReportsTheChoice) {
  Rebuild(4);
  std::vector<std::pair<int64, int64>> asked;
  std::vector<String> chosen;
  bool contextualAtPress = false;
  list->MouseDown.AddHandler([&](Listbox&, int64, int64) {
    contextualAtPress = IsContextualClick();
    return false;
  });
  list->ConstructContextualMenu.AddHandler([&](Listbox&, MenuItem& base, int64 x, int64 y) {
    asked.emplace_back(x, y);
    base.AddMenu(std::make_shared<MenuItem>("Copy"));
    base.AddMenu(std::make_shared<MenuItem>("Remove"));
    return false;  // shown all the same
  });
  list->ContextualMenuAction.AddHandler([&](Listbox&, MenuItem& item) {
    chosen.push_back(item.Text);
    return false;
  });

  Support::AnswerMenu("Remove");
  Testing::ContextClick(*list, 40, RowY(2));
  EXPECT_TRUE(contextualAtPress);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_pair(int64{40}, int64{RowY(2)}));
  ASSERT_EQ(Support::Seen().menus.size(), 1u);
  EXPECT_EQ(Support::Seen().menus[0], (std::vector<String>{"Copy", "Remove"}));
  EXPECT_EQ(chosen, std::vector<String>{"Remove"});
  EXPECT_TRUE(list->Selected(2)) << "the contextual click selects the row under it";

  // Dismissed: nothing reported.
  Support::AnswerMenu("");
  Testing::ContextClick(*list, 40, RowY(1));
  EXPECT_EQ(Support::Seen().menus.size(), 2u);
  EXPECT_EQ(chosen.size(), 1u);

  // A plain click is not contextual.
  Testing::Click(*list, 40, RowY(0));
  EXPECT_FALSE(contextualAtPress);
}

TEST_F(ListboxTest, NoMenuWhenNothingWasAppended) {
  int actions = 0;
  list->ConstructContextualMenu.AddHandler([](Listbox&, MenuItem&, int64, int64) { return true; });
  list->ContextualMenuAction.AddHandler([&](Listbox&, MenuItem&) { return ++actions, false; });
  Testing::ContextClick(*list, 40, 40);
  EXPECT_TRUE(Support::Seen().menus.empty());
  EXPECT_EQ(actions, 0);
}

TEST_F(ListboxTest, ClaimedMouseDownEndsThePressAndItsContextualMenu) {
  Rebuild(4);
  int built = 0;
  list->ConstructContextualMenu.AddHandler([&](Listbox&, MenuItem& base, int64, int64) {
    ++built;
    base.AddMenu(std::make_shared<MenuItem>("Copy"));
    return false;
  });
  bool claim = true;
  list->MouseDown.AddHandler([&](Listbox&, int64, int64) { return claim && IsContextualClick(); });

  Testing::ContextClick(*list, 40, RowY(1));
  EXPECT_EQ(built, 0);
  EXPECT_TRUE(Support::Seen().menus.empty());
  EXPECT_FALSE(list->Selected(1)) << "the claimed press went no further";

  // The guard only answers for that press: the next contextual click shows the menu.
  claim = false;
  Testing::ContextClick(*list, 40, RowY(1));
  EXPECT_EQ(built, 1);
  EXPECT_EQ(Support::Seen().menus.size(), 1u);
  EXPECT_TRUE(list->Selected(1));
}

// The program's painting: striped rows, a blue selected row, a frame and white text.
void PaintLikeTheProgram(Listbox& list) {
  list.CellBackgroundPaint.AddHandler([](Listbox& l, Graphics& g, int64 row, int64) {
    const bool selected = row >= 0 && l.Selected(row);
    g.ForeColor = selected ? 0x3015FF : (row % 2 == 0 ? 0x202020 : 0x353535);
    g.FillRect(0, 0, g.Width(), g.Height());
    g.ForeColor = selected ? 0x3015FF : 0x404040;
    g.DrawRect(0, 0, g.Width(), g.Height());
    return true;
  });
  list.CellTextPaint.AddHandler([](Listbox&, Graphics& g, int64, int64, int64, int64) {
    g.ForeColor = 0xFFFFFF;
    return false;
  });
}

bool AnyPixelIn(const Picture& pic, int x0, int y0, int x1, int y1, const std::function<bool(Color)>& test) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (test(pic.PixelAt(x, y))) return true;
  return false;
}

TEST_F(ListboxTest, CellsArePaintedByTheProgramEdgeToEdge) {
  PaintLikeTheProgram(*list);
  Rebuild(4, "MMMM ");
  list->SetSelected(2, true);
  list->SetFocus();
  Testing::ProcessEvents();

  auto pic = Testing::Render(*list);
  ASSERT_EQ(pic->Width(), 300);
  const int right = 290;  // clear of the text
  EXPECT_EQ(pic->PixelAt(right, RowY(0)), 0x202020u);
  EXPECT_EQ(pic->PixelAt(right, RowY(1)), 0x353535u);
  EXPECT_EQ(pic->PixelAt(right, RowY(2)), 0x3015FFu);
  EXPECT_EQ(pic->PixelAt(right, RowY(3)), 0x353535u);
  // Frames on every cell; the selected one's is blue, with no focus decoration over it.
  EXPECT_EQ(pic->PixelAt(right, 0), 0x404040u);
  EXPECT_EQ(pic->PixelAt(0, RowY(0)), 0x404040u);
  EXPECT_EQ(pic->PixelAt(299, RowY(1)), 0x404040u);
  for (int x : {0, 1, 150, 298, 299}) EXPECT_EQ(pic->PixelAt(x, 2 * kRow), 0x3015FFu) << x;
  EXPECT_EQ(pic->PixelAt(0, RowY(2)), 0x3015FFu);
  // Below the last row the empty cells carry on the stripes.
  EXPECT_EQ(pic->PixelAt(right, RowY(4)), 0x202020u);
  EXPECT_EQ(pic->PixelAt(right, RowY(5)), 0x353535u);
  // The list wrote the text in the colour the handler chose.
  EXPECT_TRUE(AnyPixelIn(*pic, 2, kRow, 60, 2 * kRow, [](Color c) { return c == 0xFFFFFF; }));
  EXPECT_FALSE(AnyPixelIn(*pic, 2, 4 * kRow, 60, 5 * kRow, [](Color c) { return c == 0xFFFFFF; }))
      << "no text below the last row";

  // The highlight does not change when the list loses the focus.
  auto other = window->NewControl<Listbox>("Other");
  other->SetBounds(0, 205, 100, 30);
  other->SetFocus();
  Testing::ProcessEvents();
  auto unfocused = Testing::Render(*list);
  EXPECT_EQ(unfocused->PixelAt(right, RowY(2)), 0x3015FFu);
}

TEST_F(ListboxTest, RowHeightSetsTheCellHeight) {
  PaintLikeTheProgram(*list);
  Rebuild(3);
  Testing::ProcessEvents();
  list->SetDefaultRowHeight(30);
  EXPECT_EQ(list->DefaultRowHeight(), 30);
  auto pic = Testing::Render(*list);
  EXPECT_EQ(pic->PixelAt(200, 45), 0x353535u);
  EXPECT_EQ(pic->PixelAt(200, 59), 0x404040u);  // the frame at the bottom of row 1
  EXPECT_EQ(pic->PixelAt(200, 75), 0x202020u);
  Testing::Click(*list, 50, 85);
  EXPECT_TRUE(list->Selected(2));
}

TEST_F(ListboxTest, DefaultPaintingDrawsTextInTheForeColorAndAHighlight) {
  list->CellTextPaint.AddHandler([](Listbox&, Graphics& g, int64 row, int64, int64 x, int64 y) {
    EXPECT_EQ(g.ForeColor, 0x000000u) << "black unless the handler says otherwise";
    EXPECT_EQ(x, 2);
    EXPECT_GT(y, 0);
    EXPECT_LT(y, kRow);
    g.ForeColor = 0xFF0000;
    return false;
  });
  Rebuild(2, "WWWWWW ");
  list->SetSelected(1, true);
  auto pic = Testing::Render(*list);
  EXPECT_TRUE(AnyPixelIn(*pic, 2, 0, 80, kRow, [](Color c) {
    return ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
  }));
  EXPECT_NE(pic->PixelAt(250, RowY(0)), pic->PixelAt(250, RowY(1))) << "the selected row is highlighted";
}

TEST_F(ListboxTest, AHundredThousandRowsInOneRebuild) {
  PaintLikeTheProgram(*list);
  int64 before = Testing::ListModelResets(*list);
  Rebuild(100000);
  list->SetScrollPosition(99990);
  Testing::ProcessEvents();
  EXPECT_EQ(Testing::ListModelResets(*list), before + 1);
  EXPECT_EQ(list->ListCount(), 100000);
  EXPECT_EQ(list->RowTagAt(99999).IntegerValue(), 99999);
  EXPECT_EQ(list->ScrollPosition(), 100000 - 200 / kRow);
  auto pic = Testing::Render(*list);

  EXPECT_EQ(pic->PixelAt(200, RowY(0)), (list->ScrollPosition() % 2 == 0) ? 0x202020u : 0x353535u);
}

TEST(ClipboardTest, TextRoundTrips) {
  Clipboard c;
  c.SetText("1. Ann - Rain\n2. Bö - Sun");
  c.Close();
  EXPECT_EQ(Clipboard().Text(), "1. Ann - Rain\n2. Bö - Sun");
  Clipboard().SetText("");
  EXPECT_EQ(Clipboard().Text(), "");
}

}  // namespace
