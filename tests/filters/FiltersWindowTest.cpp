// The filter editor, driven as a person would: open it from the main window, type, click Ok or Cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/App.h"
#include "app/FileTypes.h"
#include "controls/CustomButton.h"
#include "mainwindow/MainWindow.h"
#include "platform/testing/Testing.h"
#include "playlist/FiltersWindow.h"
#include "settings/Settings.h"
#include "support/Support.h"

namespace {

using Lines = std::vector<String>;

// Each test starts the application afresh and works on the main window's own settings record.
// Tests that need stored lists assign them to that record directly.
class FiltersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Support::StartApplication();
    w = MainWindow();
    settings = w->SettingsRecord();
    // Without a record every later check would dereference null, so the test stops here.
    ASSERT_TRUE(settings);
  }

  // Opens the editor with the main window's Edit Filters button and answers the sheet shown.
  std::shared_ptr<class FiltersWindow> Open() {
    Testing::Click(*w->EditFiltersButton(), 5, 5);
    // FiltersWindow() gives back the sheet that is now showing, as the first test checks by
    // calling it twice.
    auto sheet = FiltersWindow();
    EXPECT_TRUE(Testing::Info(*sheet).Visible);
    return sheet;
  }

  // Opens the sheet, replaces the text of both areas, then clicks Ok or Cancel. In both cases the
  // sheet must end up closed.
  void Edit(const String& words, const String& songs, bool ok) {
    auto sheet = Open();
    sheet->RemoveWordsTextArea()->SetText(words);
    sheet->RemoveSongsTextArea()->SetText(songs);
    Testing::Click(ok ? *sheet->OkButton() : *sheet->CancelButton(), 5, 5);
    EXPECT_FALSE(sheet->IsOpen());
  }

  // Returns the first column of every row of the main list, top to bottom.
  Lines Rows() {
    Lines rows;
    auto list = w->ItemsListbox();
    for (int64 i = 0; i < list->ListCount(); ++i) rows.push_back(list->Cell(i, 0));
    return rows;
  }

  std::shared_ptr<class MainWindow> w;
  std::shared_ptr<::Settings> settings;
};

// Every file under the test's folder with its content.
std::map<String, String> FilesOnDisk() {
  // Builds a snapshot of paths and contents, which OkWritesNothingToDisk compares before and after
  // an edit.
  std::map<String, String> files;
  for (auto& e : std::filesystem::recursive_directory_iterator(Support::TempDir()))
    if (e.is_regular_file()) files[e.path().string()] = Support::ReadFile(e.path().string());
  return files;
}

}  // namespace

TEST_F(FiltersTest, ButtonAndMenuShowTheSameSheetOverTheMainWindow) {
  // Runs once through each entry point. The lists are reset on each pass, because the first pass's
  // Ok replaced SongFilters with "demo".
  for (bool byMenu : {false, true}) {
    SCOPED_TRACE(byMenu ? "menu" : "button");
    settings->WordFilters = {"clean", "radio edit"};
    settings->SongFilters = {"instrumental"};
    if (byMenu) Testing::ChooseMenuItem(*w, "FileEditFilters");
    else Testing::Click(*w->EditFiltersButton(), 5, 5);
    auto sheet = FiltersWindow();
    EXPECT_EQ(sheet, FiltersWindow()) << "the open sheet is the implicit instance";
    auto info = Testing::Info(*sheet);
    EXPECT_TRUE(info.Visible);
    EXPECT_TRUE(info.Modal);
    EXPECT_EQ(Window::TypeSheet, sheet->Type());
    // The stored entries are shown one per line, joined with "\n".
    EXPECT_EQ("clean\nradio edit", sheet->RemoveWordsTextArea()->Text());
    EXPECT_EQ("instrumental", sheet->RemoveSongsTextArea()->Text());

    // The sheet edits the main window's own record, not a copy.
    sheet->RemoveSongsTextArea()->SetText(byMenu ? "live" : "demo");
    Testing::Click(*sheet->OkButton(), 5, 5);
    // The pointer is unchanged, so Ok wrote into the record itself rather than installing a new
    // one.
    EXPECT_EQ(settings, w->SettingsRecord());
    EXPECT_EQ(Lines{byMenu ? "live" : "demo"}, w->SettingsRecord()->SongFilters);
    EXPECT_FALSE(sheet->IsOpen());
    EXPECT_FALSE(Testing::Info(*sheet).Visible);
    // Calling FiltersWindow() after the close makes a fresh instance.
    EXPECT_NE(sheet, FiltersWindow()) << "a closed sheet is not reused";
    EXPECT_TRUE(w->IsOpen());
  }
}

TEST_F(FiltersTest, SheetLooksAsLaidOut) {
  auto sheet = Open();
  auto info = Testing::Info(*sheet);
  EXPECT_EQ(530, info.ContentWidth);
  EXPECT_EQ(430, info.ContentHeight);
  EXPECT_TRUE(info.FixedSize);
  EXPECT_FALSE(info.CloseButton);
  EXPECT_FALSE(info.MinimizeButton);
  EXPECT_FALSE(info.MaximizeButton);
  EXPECT_EQ("Edit Filters", info.Title);
  // Between the two text areas nothing covers the window.
  EXPECT_EQ(0x202020u, Testing::Render(*sheet)->PixelAt(265, 300));

  // The names are listed in the order Controls() returns them. The loop compares by index, so
  // reordering the controls fails the test.
  const Lines names = {"OkButton",
                       "RemoveSongsFilterLabel",
                       "RemoveWordsFilterLabel",
                       "RemoveWordsTextArea",
                       "RemoveSongsTextArea",
                       "RemoveFiltersInfoLabel",
                       "RemoveFiltersExampleLabel",
                       "RemoveSongsInfoLabel",
                       "RemoveSongsExampleLabel",
                       "CancelButton",
                       "ExtraInfoLabel"};
  auto controls = sheet->Controls();
  ASSERT_EQ(names.size(), controls.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(names[i], controls[i]->Name());
    EXPECT_TRUE(Testing::IsShown(*controls[i])) << names[i];
  }
  EXPECT_EQ("Ok", sheet->OkButton()->Caption());
  EXPECT_EQ("Cancel", sheet->CancelButton()->Caption());
  EXPECT_EQ(328, sheet->OkButton()->Left());
  EXPECT_EQ(397, sheet->OkButton()->Top());
  EXPECT_EQ(244, sheet->RemoveSongsTextArea()->Width());
  EXPECT_EQ(223, sheet->RemoveSongsTextArea()->Height());
  EXPECT_EQ("One keyword or phrase per line", sheet->ExtraInfoLabel()->Text());
  EXPECT_EQ(0xFFFE0Au, sheet->RemoveSongsExampleLabel()->TextColor());
  // The "\r" puts the example's second sentence on its own line.
  EXPECT_EQ("Example: clean\rThis will remove the word \"clean\" from the songs in the list",
            sheet->RemoveFiltersExampleLabel()->Text())
      << "the example's two sentences sit on two lines";

  for (auto name : {"Layout", "CreateControls", "Paint"}) EXPECT_TRUE(sheet->IsEventImplemented(name)) << name;
  for (auto name : {"Open", "Close", "KeyDown", "AddMenuHandlers"}) EXPECT_FALSE(sheet->IsEventImplemented(name)) << name;
}

TEST_F(FiltersTest, EmptyListsStayEmpty) {
  auto sheet = Open();
  EXPECT_EQ("", sheet->RemoveWordsTextArea()->Text());
  EXPECT_EQ("", sheet->RemoveSongsTextArea()->Text());
  Testing::Click(*sheet->OkButton(), 5, 5);
  EXPECT_TRUE(settings->WordFilters.empty());
  EXPECT_TRUE(settings->SongFilters.empty());
}

TEST_F(FiltersTest, OkTurnsTheLinesIntoEntries) {
  struct Case {
    const char* name;
    String typed;
    Lines expected;
  };
  // Each typed text goes into both areas, and the songs area gets "\nsong" appended. For "blank
  // lines dropped", the trailing "\n" plus "\nsong" makes an empty line, which is dropped, leaving
  // clean, explicit, song.
  const std::vector<Case> cases = {
      {"empty text", "", {}},
      {"blank lines dropped", "clean\n\n   \n\t\nexplicit\n", {"clean", "explicit"}},
      {"kept untrimmed", "  clean \n\tradio edit", {"  clean ", "\tradio edit"}},
      {"ended by LF", "a\nb\nc", {"a", "b", "c"}},
      {"ended by CR", "a\rb\rc", {"a", "b", "c"}},
      {"ended by CR LF", "a\r\nb\r\nc", {"a", "b", "c"}},
      {"runs of blank lines", "a\n\n\nb\n\n\n\nc\r\n\r\n\r\n\r\nd\r\r\re", {"a", "b", "c", "d", "e"}},
      {"order and repeats kept", "zeta\nalpha\nzeta", {"zeta", "alpha", "zeta"}},
      {"only blanks", "\n \n\t\n\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stale entries prove that Ok rewrites the lists rather than adding to them.
    settings->WordFilters = {"stale"};
    settings->SongFilters = {"stale"};
    Edit(c.typed, c.typed + "\nsong", true);
    EXPECT_EQ(c.expected, settings->WordFilters);
    // The song list must hold the same entries as the word list, plus the appended "song" last.
    Lines songs = c.expected;
    songs.push_back("song");
    EXPECT_EQ(songs, settings->SongFilters);
  }
}

TEST_F(FiltersTest, TypedTextAndKeys) {
  settings->WordFilters = {"keep"};
  auto sheet = Open();
  auto words = sheet->RemoveWordsTextArea();
  auto songs = sheet->RemoveSongsTextArea();
  words->SetText("");
  words->SetFocus();
  // Lets the focus change take effect before keys are sent to the area.
  Testing::ProcessEvents();
  Testing::TypeText(*words, " one ");
  Testing::PressKey(*words, "Return");
  Testing::TypeText(*words, "two");
  EXPECT_EQ(" one \ntwo", words->Text()) << "Return inserts a line break";
  Testing::PressKey(*words, "Shift+Return");
  Testing::TypeText(*words, "three");
  EXPECT_EQ(" one \ntwo\nthree", words->Text()) << "Shift+Return starts a new line too";
  EXPECT_TRUE(sheet->IsOpen()) << "Return presses no button";
  EXPECT_EQ(Lines{"keep"}, settings->WordFilters);

  // Tab moves the focus instead of being typed. A second Tab comes back to the words area, which
  // shows the buttons and labels are skipped.
  Testing::PressKey(*words, "Tab");
  EXPECT_TRUE(songs->HasFocus()) << "Tab moves to the songs area";
  EXPECT_EQ(" one \ntwo\nthree", words->Text()) << "Tab is not typed";
  Testing::TypeText(*songs, "live");
  Testing::PressKey(*songs, "Tab");
  EXPECT_TRUE(words->HasFocus()) << "the buttons and labels take no focus";
  EXPECT_EQ("live", songs->Text());

  Testing::Click(*sheet->OkButton(), 5, 5);
  // Spaces around " one " survive, because Ok splits only at line breaks and keeps each line
  // untrimmed.
  EXPECT_EQ((Lines{" one ", "two", "three"}), settings->WordFilters);
  EXPECT_EQ(Lines{"live"}, settings->SongFilters);
}

TEST_F(FiltersTest, StoredEntriesComeBackCleanedUp) {
  // A hand-edited settings file can hold line breaks and blank entries.
  settings->WordFilters = {"a\nb", "", "   ", "c"};
  settings->SongFilters = {"x\r\ny"};
  auto sheet = Open();
  // Before Ok, the stored entries are shown as they are, blanks included.
  EXPECT_EQ("a\nb\n\n   \nc", sheet->RemoveWordsTextArea()->Text());
  Testing::Click(*sheet->OkButton(), 5, 5);
  EXPECT_EQ((Lines{"a", "b", "c"}), settings->WordFilters);
  // "x\r\ny" is split at CR LF into "x" and "y".
  EXPECT_EQ((Lines{"x", "y"}), settings->SongFilters);

  // Reopening shows only the cleaned list, with no blank lines left.
  sheet = Open();
  EXPECT_EQ("a\nb\nc", sheet->RemoveWordsTextArea()->Text());
  EXPECT_EQ("x\ny", sheet->RemoveSongsTextArea()->Text());
}

// The areas give back their text as it is: no-break spaces and line or paragraph separators
// inside an entry are the entry's own characters, stored or typed.
TEST_F(FiltersTest, EntriesComeBackExactlyAsStoredOrTyped) {
  // Each entry holds a character that is a separator or space in some sense. The areas must treat
  // them as ordinary text, keeping each entry whole.
  const Lines words = {"no\u00A0break", "line\u2028separator", "paragraph\u2029separator",
                       "\u2029both\u2028\u2029", "zero\u200Bwidth", "tab\there"};
  const Lines songs = {"\u00A0lead and trail\u00A0"};
  settings->WordFilters = words;
  settings->SongFilters = songs;
  auto sheet = Open();
  Testing::Click(*sheet->OkButton(), 5, 5);
  EXPECT_EQ(words, settings->WordFilters) << "Ok without edits changes nothing";
  EXPECT_EQ(songs, settings->SongFilters);

  sheet = Open();
  auto area = sheet->RemoveWordsTextArea();
  area->SetFocus();
  Testing::TypeText(*area, "typed");
  // PressKey with a single character types that character.
  Testing::PressKey(*area, "\u00A0");
  Testing::TypeText(*area, "here");
  Testing::PressKey(*area, "\u2028");
  Testing::TypeText(*area, "too");
  // The trailing Return leaves an empty last line, which Ok drops.
  Testing::PressKey(*area, "Return");
  Testing::Click(*sheet->OkButton(), 5, 5);
  // The typed entry is expected before the stored ones, so typing lands at the start of the area.
  Lines expected = {"typed\u00A0here\u2028too"};
  expected.insert(expected.end(), words.begin(), words.end());
  EXPECT_EQ(expected, settings->WordFilters) << "an edit elsewhere leaves the stored entries as they were";
}

TEST_F(FiltersTest, OkRebuildsTheRows) {
  // The fixture adds one row to the main list.
  Testing::DropFiles(*w->ItemsListbox(), {Support::Fixture("tagged.mp4")});
  ASSERT_EQ(Lines{"1. Ann Carver - Rain on Glass"}, Rows());

  // The filter "CARVER" removes a row whose artist is "Carver", so song filters match regardless
  // of case.
  Edit("", "CARVER", true);
  EXPECT_EQ(Lines{}, Rows()) << "the song filter removes the row at once";

  // The blanks around a word filter are part of it: "  Glass  " is not in the title.
  Edit("  Glass  ", "", true);
  EXPECT_EQ(Lines{"1. Ann Carver - Rain on Glass"}, Rows());
  // With its leading space, " Glass" matches the title's " Glass", which is cut away to leave
  // "Rain on".
  Edit(" Glass", "", true);
  EXPECT_EQ(Lines{"1. Ann Carver - Rain on"}, Rows());
}

TEST_F(FiltersTest, CancelDropsTheEdits) {
  Testing::DropFiles(*w->ItemsListbox(), {Support::Fixture("tagged.mp4")});
  settings->WordFilters = {"clean"};
  settings->SongFilters = {"instrumental"};
  // Cancel keeps both stored lists and leaves the rows unchanged.
  Edit("changed", "carver", false);
  EXPECT_EQ(Lines{"clean"}, settings->WordFilters);
  EXPECT_EQ(Lines{"instrumental"}, settings->SongFilters);
  EXPECT_EQ(Lines{"1. Ann Carver - Rain on Glass"}, Rows());

  auto sheet = Open();
  EXPECT_EQ("clean", sheet->RemoveWordsTextArea()->Text()) << "the next opening shows the stored lists";
  EXPECT_EQ("instrumental", sheet->RemoveSongsTextArea()->Text());
}

TEST_F(FiltersTest, OkWritesNothingToDisk) {
  auto before = FilesOnDisk();
  // Ok changes only the record in memory, so the snapshot must be identical afterwards.
  Edit("clean", "instrumental", true);
  EXPECT_EQ(Lines{"clean"}, settings->WordFilters);
  EXPECT_EQ(before, FilesOnDisk());
}

TEST_F(FiltersTest, ClosedSheetLetsGoOfTheRecordAndItself) {
  // This is the baseline number of owners of the record while no sheet is open.
  const long held = settings.use_count();
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "Ok" : "Cancel");
    // A sheet still referenced elsewhere lets go of the record once closed.
    auto sheet = Open();
    // An open sheet holds one more reference to the record.
    EXPECT_GT(settings.use_count(), held);
    Testing::Click(ok ? *sheet->OkButton() : *sheet->CancelButton(), 5, 5);
    // The count is back to the baseline even though `sheet` still points at the closed window.
    EXPECT_EQ(held, settings.use_count());
    sheet.reset();

    // Nothing but the platform holds the sheet and its button while that button closes it.
    std::weak_ptr<class FiltersWindow> weak = Open();
    // A raw pointer keeps no ownership, so the button does not keep anything alive by being held
    // here.
    Control* button = ok ? weak.lock()->OkButton().get() : weak.lock()->CancelButton().get();
    Testing::Click(*button, 5, 5);
    // Lets any release the close scheduled run before checking that the sheet is gone.
    Testing::ProcessEvents();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(held, settings.use_count());
  }
}
