// The menu bar, the main window's frame, its implicit instance and its menu commands.
#include <gtest/gtest.h>

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "controls/CustomIconButton.h"
#include "mainwindow/MainWindow.h"
#include "platform/testing/Testing.h"
#include "support/Support.h"

namespace {

// Fixture for the window tests: Support::StartApplication runs before each test, so a window can
// be made and its menus chosen.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Support::StartApplication(); }
};

// One row of the expected menus: an item's name, its text as stored ("&" included, "-" for a
// separator) and its shortcut, empty where it has none.
struct Expected {
  const char* name;
  const char* text;
  const char* shortcut;
};

}  // namespace

// MainMenuBar() must give back the same bar on each call; its three menus and their items are then
// checked in order against the table.
TEST(MainMenuBarTest, OneInstanceWithTheThreeMenus) {
  auto bar = MainMenuBar();
  EXPECT_EQ(bar, MainMenuBar());
  ASSERT_EQ(3, bar->Count());

  // Each menu's row is paired with the rows of its items, in the order the menu holds them;
  // shortcuts are stored with Cmd, which ShownMenusUseCtrlForCommand sees shown as Ctrl.
  const std::vector<std::pair<Expected, std::vector<Expected>>> table = {
      {{"FileMenu", "&File", ""},
       {{"FileEditFilters", "Edit Filters", ""}, {"UntitledSeparator", "-", ""}, {"FileQuit", "&Quit", "Cmd+Q"}}},
      {{"EditMenu", "&Edit", ""},
       {{"EditUndo", "&Undo", "Cmd+Z"},
        {"EditSeparator1", "-", ""},
        {"EditCut", "Cu&t", "Cmd+X"},
        {"EditCopy", "&Copy", "Cmd+C"},
        {"EditPaste", "&Paste", "Cmd+V"},
        {"EditClear", "&Delete", ""},
        {"EditSeparator2", "-", ""},
        {"EditSelectAll", "Select &All", "Cmd+A"}}},
      {{"HelpMenu", "Help", ""}, {{"HelpAbout", "About", ""}, {"HelpOnlineManual", "Online Manual", ""}}},
  };
  for (size_t m = 0; m < table.size(); ++m) {
    auto menu = bar->Item(m);
    EXPECT_EQ(table[m].first.name, menu->Name);
    EXPECT_EQ(table[m].first.text, menu->Text);
    // A menu title carries no shortcut, whatever its row says; only the items' shortcuts come from
    // the table.
    EXPECT_EQ("", menu->Shortcut);
    // ASSERT ends this test before the loop could index past the menu's items when the counts
    // differ; the menu's name tells which one.
    ASSERT_EQ(table[m].second.size(), size_t(menu->Count())) << menu->Name;
    for (size_t i = 0; i < table[m].second.size(); ++i) {
      auto item = menu->Item(i);
      // Every failure below in this loop names the item it belongs to.
      SCOPED_TRACE(item->Name);
      EXPECT_EQ(table[m].second[i].name, item->Name);
      EXPECT_EQ(table[m].second[i].text, item->Text);
      EXPECT_EQ(table[m].second[i].shortcut, item->Shortcut);
      EXPECT_TRUE(item->AutoEnabled && item->Visible);
    }
  }
  // Quit and About must be of their own item classes, not plain items; _Lookup finds them by name
  // below the menus.
  EXPECT_TRUE(std::dynamic_pointer_cast<QuitMenuItem>(bar->_Lookup("FileQuit")));
  EXPECT_TRUE(std::dynamic_pointer_cast<ApplicationMenuItem>(bar->_Lookup("HelpAbout")));
}

TEST_F(MainWindowTest, FrameAndImplicitInstance) {
  auto w = MainWindow();
  EXPECT_EQ(w, MainWindow()) << "a second call must return the open window";
  int mainWindows = 0;
  // Counts the open windows of the MainWindow class; "class" names the type rather than the
  // MainWindow() function.
  for (auto& open : Window::OpenWindows()) mainWindows += std::dynamic_pointer_cast<class MainWindow>(open) != nullptr;
  EXPECT_EQ(1, mainWindows);

  auto info = Testing::Info(*w);
  // A content area of 620 by 634 that cannot be resized, with close and minimize buttons but no
  // maximize button.
  EXPECT_EQ(620, info.ContentWidth);
  EXPECT_EQ(634, info.ContentHeight);
  EXPECT_TRUE(info.FixedSize);
  EXPECT_TRUE(info.CloseButton);
  EXPECT_TRUE(info.MinimizeButton);
  EXPECT_FALSE(info.MaximizeButton);
  EXPECT_TRUE(info.Visible);
  EXPECT_EQ("Vorlyn", info.Title);
  EXPECT_EQ(MainMenuBar(), w->MenuBar()) << "the window shows the application's menu bar, not a copy";
  // A spot that no control covers shows the window's background.
  EXPECT_EQ(0x202020u, Testing::Render(*w)->PixelAt(615, 5));

  // Each of these events must be handled by the window, and Paint must not be.
  for (auto name : {"Layout", "CreateControls", "AddMenuHandlers", "Open", "Close"})
    EXPECT_TRUE(w->IsEventImplemented(name)) << name;
  EXPECT_FALSE(w->IsEventImplemented("Paint"));
}

TEST_F(MainWindowTest, ShownMenusUseCtrlForCommand) {
  auto w = MainWindow();
  // ShownMenus reports the menus as displayed, where the stored Cmd appears as Ctrl.
  auto menus = Testing::ShownMenus(*w);
  ASSERT_EQ(3u, menus.size());
  EXPECT_EQ("&File", menus[0].Text);
  EXPECT_EQ("Help", menus[2].Text);
  ASSERT_EQ(3u, menus[0].Entries.size());
  EXPECT_TRUE(menus[0].Entries[1].Separator);
  EXPECT_EQ("Ctrl+Q", menus[0].Entries[2].Shortcut);
  // By the Edit menu's order in the table, entry 7 is Select All and entry 5 is Delete.
  EXPECT_EQ("Ctrl+A", menus[1].Entries[7].Shortcut);
  EXPECT_EQ("", menus[1].Entries[5].Shortcut) << "Delete has no shortcut";
}

TEST_F(MainWindowTest, OnlyThreeItemsReachTheWindow) {
  auto w = MainWindow();
  int handled = 0;
  // Every menu and item name of the bar; only the three checked next may have a handler in the
  // window.
  for (auto name : {"FileMenu", "FileEditFilters", "UntitledSeparator", "FileQuit", "EditMenu", "EditUndo",
                    "EditSeparator1", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSeparator2",
                    "EditSelectAll", "HelpMenu", "HelpAbout", "HelpOnlineManual"})
    handled += w->_HasMenuHandler(name);
  EXPECT_EQ(3, handled);
  for (auto name : {"FileEditFilters", "HelpAbout", "HelpOnlineManual"}) EXPECT_TRUE(w->_HasMenuHandler(name)) << name;

  // The edit commands have no handler here: choosing them must show no message, open no URL and
  // leave the window open.
  for (auto name : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"})
    Testing::ChooseMenuItem(*w, name);
  EXPECT_TRUE(Support::Seen().messages.empty());
  EXPECT_TRUE(Support::Seen().urls.empty());
  EXPECT_TRUE(w->IsOpen());
}

TEST_F(MainWindowTest, AboutAndOnlineManual) {
  auto w = MainWindow();
  Testing::ChooseMenuItem(*w, "HelpAbout");
  ASSERT_EQ(1u, Support::Seen().messages.size());
  // The product name, a blank line, then the version.
  EXPECT_EQ("Vorlyn 2\n\nVersion 2.0.1.8", Support::Seen().messages[0]);

  Testing::ChooseMenuItem(*w, "HelpOnlineManual");
  ASSERT_EQ(1u, Support::Seen().urls.size());
  const String& url = Support::Seen().urls[0];
  // rfind from position 0 only matches a prefix; the last 12 characters must be "/vorlyn.html".
  EXPECT_EQ(0u, url.rfind("https://", 0));
  EXPECT_EQ("/vorlyn.html", url.substr(url.size() - 12));
}

// The real box: titled with the program's name (untitled, the window showed the executable's
// file name); the main window keeps its own title.
TEST_F(MainWindowTest, AboutBoxIsTitledWithTheProgramsName) {
  auto w = MainWindow();
  // ReadMessageBox runs the lambda and returns what the box it raised showed.
  const auto box = Testing::ReadMessageBox([&] { Testing::ChooseMenuItem(*w, "HelpAbout"); });
  ASSERT_TRUE(box.Shown);
  EXPECT_EQ("Vorlyn 2", box.Title);
  EXPECT_EQ(App()->ProductName, box.Title);
  EXPECT_EQ("Vorlyn 2\n\nVersion 2.0.1.8", box.Message.Shown);
  EXPECT_EQ("Vorlyn", Testing::Info(*w).Title);
}

// A file name is outside text: markup in it is shown as typed, never rendered or made a link.
TEST_F(MainWindowTest, ErrorMessageShowsAFileNameAsTyped) {
  auto w = MainWindow();
  // The folder does not exist, so the save fails; the file name holds markup that must reach the
  // message unchanged.
  const String path = Support::TempDir() + "/no such folder/<a href='file:///etc/passwd'>list</a>.txt";
  Support::AnswerSaveDialog(path);
  // The click saves to the path that AnswerSaveDialog gave the save dialog.
  const auto box = Testing::ReadMessageBox([&] { Testing::Click(*w->SaveButton(), 12, 12); });
  ASSERT_TRUE(box.Shown);
  EXPECT_EQ("Vorlyn 2", box.Title);
  EXPECT_TRUE(box.Message.PlainText);
  // Only the start is checked: the exact quoted path and a blank line.
  EXPECT_EQ(0u, box.Message.Shown.rfind("Your playlist could not be saved as \"" + path + "\".\n\n", 0))
      << box.Message.Shown;
}

TEST_F(MainWindowTest, MenuItemAccessorsFindItemsBelowTheBar) {
  auto w = MainWindow();
  EXPECT_EQ("FileEditFilters", w->FileEditFilters()->Name);
  EXPECT_EQ("EditSelectAll", w->EditSelectAll()->Name);
  EXPECT_EQ("HelpAbout", w->HelpAbout()->Name);
  EXPECT_EQ("FileQuit", w->FileQuit()->Name);
  EXPECT_EQ("UntitledSeparator", w->UntitledSeparator()->Name);
  // The window's menu accessors return the bar's own items, not copies.
  EXPECT_EQ(w->HelpMenu(), MainMenuBar()->Child("HelpMenu"));

  auto bar = w->MenuBar();
  // Without a menu bar the accessors find nothing and throw NilObjectException; the bar is put
  // back at the end.
  w->SetMenuBar(nullptr);
  EXPECT_THROW(w->HelpOnlineManual(), NilObjectException);
  EXPECT_THROW(w->FileQuit(), NilObjectException);
  w->SetMenuBar(bar);
}
