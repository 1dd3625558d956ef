// The main window as a whole: the order in which it is built and opened, the stored options in
// its controls, saving at close, and what the person sees.
#include <gtest/gtest.h>

#include <filesystem>

#include "controls/CustomCheckbox.h"
#include "controls/CustomPopupMenu.h"
#include "mainwindow/MainWindow.h"
#include "platform/testing/Testing.h"
#include "platform/testing/TestingList.h"
#include "settings/Settings.h"
#include "support/Support.h"

namespace {

String SettingsFile() { return Support::TempDir() + "/appdata/Vorlyn 2/Settings.json"; }

class MainWindowOpenClose : public ::testing::Test {
 protected:
  void SetUp() override { Support::StartApplication(); }
};

}  // namespace

// Builds the window step by step as the platform does, with a recorder bound after each of the
// window's own option handlers, so the order in which opening raises them can be seen.
TEST_F(MainWindowOpenClose, OpeningRaisesTheFourOptionHandlersOnceEachInOrder) {
  Support::WriteFile(SettingsFile(), R"({"TagFormat": "Title - Artist", "UseFilters": false,
    "AddIndexNumbers": true, "IgnoreBackToBackDoubles": false})");
  auto w = std::make_shared<class MainWindow>();
  w->Layout();
  w->CreateControls();
  w->AddMenuHandlers(*w);

  // Settings applied while the controls were built reached no handler: no record, no rebuild.
  EXPECT_FALSE(w->SettingsRecord());
  EXPECT_EQ(0, Testing::ListModelResets(*w->ItemsListbox()));
  EXPECT_EQ(0, w->FormatPopupMenu()->ListIndex());
  EXPECT_EQ(0, w->FormatPopupMenu()->ListCount());

  std::vector<String> order;
  w->FormatPopupMenu()->Change.AddHandler([&](CustomPopupMenu&, int64, int64) { order.push_back("format"); });
  w->UseFiltersCheckbox()->Action.AddHandler([&](CustomCheckbox&) { order.push_back("filters"); });
  w->AddIndexNumbersCheckbox()->Action.AddHandler([&](CustomCheckbox&) { order.push_back("numbers"); });
  w->IgnoreBackToBackDoublesCheckbox()->Action.AddHandler([&](CustomCheckbox&) { order.push_back("doubles"); });
  for (auto& c : w->Controls()) c->_RaiseOpen();
  w->Event_Open();

  EXPECT_EQ((std::vector<String>{"format", "filters", "numbers", "doubles"}), order);
  EXPECT_EQ(4, Testing::ListModelResets(*w->ItemsListbox())) << "each handler rebuilds the rows once";

  auto s = w->SettingsRecord();
  ASSERT_TRUE(s);
  EXPECT_EQ("title - artist", s->TagFormat) << "the pop-up's handler stores the canonical text";
  EXPECT_EQ((std::vector<String>{"Artist - Title", "Title - Artist"}), w->FormatPopupMenu()->Item);
  EXPECT_EQ(1, w->FormatPopupMenu()->ListIndex());
  EXPECT_FALSE(w->UseFiltersCheckbox()->Value());
  EXPECT_TRUE(w->AddIndexNumbersCheckbox()->Value());
  EXPECT_FALSE(w->IgnoreBackToBackDoublesCheckbox()->Value());
}

TEST_F(MainWindowOpenClose, StoredRowFormatsOpenAsOneOfTheTwo) {
  struct Case {
    const char* stored;  // nullptr: no member
    int64 index;
    const char* after;
  };
  for (const Case& c : {Case{"title - artist", 1, "title - artist"}, Case{"TITLE - ARTIST", 1, "title - artist"},
                        Case{"artist - title", 0, "artist - title"}, Case{"something else", 0, "artist - title"},
                        Case{nullptr, 0, "artist - title"}}) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    Support::WriteFile(SettingsFile(),
                       c.stored ? String(R"({"TagFormat": ")") + c.stored + "\"}" : String("{}"));
    auto w = MainWindow();
    EXPECT_EQ(c.index, w->FormatPopupMenu()->ListIndex());
    EXPECT_EQ(c.after, w->SettingsRecord()->TagFormat);
    w->Close();
  }
}

TEST_F(MainWindowOpenClose, CachedBannersJoinTheRotationInOrder) {
  Support::WriteFile(SettingsFile(), R"({"Banners": {"date": 99999, "ads": [
    {"filename": "a.png", "msToShow": 1000}, {"filename": "b.png", "msToShow": 1000},
    {"filename": "c.png", "msToShow": 1000}, 7, "not a record"]}})");
  auto w = MainWindow();
  auto ads = w->SettingsRecord()->Banners->Child("ads");
  ASSERT_EQ(3u, w->BannerList().size()) << "elements that are no ad record are left out";
  for (int64 i = 0; i < 3; ++i) EXPECT_EQ(ads->ChildAt(i), w->BannerList()[i]) << "the set's own records, not copies";
  // No image files exist, so the first step shows the default banner.
  EXPECT_EQ(-1, w->BannerIndex());
}

TEST_F(MainWindowOpenClose, ClosingSavesTheOptionsAndFilters) {
  auto w = MainWindow();
  Testing::Click(*w->UseFiltersCheckbox(), 5, 5);
  w->SettingsRecord()->WordFilters = {"(Live)"};
  EXPECT_FALSE(Support::FileExists(SettingsFile())) << "nothing is written before the window closes";
  w->Close();
  String text = Support::ReadFile(SettingsFile());
  EXPECT_NE(String::npos, text.find(R"("UseFilters": false)")) << text;
  EXPECT_NE(String::npos, text.find(R"x("(Live)")x")) << text;
}

TEST_F(MainWindowOpenClose, ASettingsFileThatCannotBeWrittenIsReported) {
  Support::WriteFile(SettingsFile(), "{}");
  auto w = MainWindow();  // reads the file, so the save may replace it
  std::filesystem::remove(SettingsFile());
  std::filesystem::create_directories(SettingsFile() + "/blocked");  // a folder where the file goes
  w->Close();
  ASSERT_EQ(1u, Support::Seen().messages.size());
  EXPECT_NE(String::npos, Support::Seen().messages[0].find("Settings.json")) << Support::Seen().messages[0];
}

// What the person sees when the window opens with an empty list and the default options.
TEST_F(MainWindowOpenClose, TheWindowLooksAsDesigned) {
  auto w = MainWindow();
  Testing::ProcessEvents();
  auto shot = Testing::Render(*w);
  struct Spot {
    int x, y;
    Color color;
    const char* what;
  };
  for (const Spot& s : {
           Spot{615, 5, 0x202020, "window background"},
           Spot{10, 10, 0xFFFFFF, "banner strip frame"},
           Spot{609, 159, 0xFFFFFF, "banner strip frame, far corner"},
           Spot{12, 171, 0x606060, "format pop-up"},
           Spot{10, 169, 0xFFFFFF, "format pop-up frame"},
           Spot{503, 171, 0x464646, "Edit Filters button"},
           Spot{501, 169, 0xA0A0A0, "Edit Filters button frame"},
           Spot{12, 202, 0x606060, "check box"},
           Spot{22, 212, 0xFFFFFF, "check box dot (on by default)"},
           Spot{508, 248, 0xFFFFFF, "Copy button frame"},
           Spot{509, 249, 0x202020, "Copy button fill"},
           Spot{578, 248, 0xFFFFFF, "Clear button frame"},
           Spot{300, 625, 0x202020, "between the logos"},
       }) {
    EXPECT_EQ(s.color, shot->PixelAt(s.x, s.y)) << s.what << " at " << s.x << "," << s.y;
  }
  EXPECT_FALSE(Testing::IsShown(*w->CopyInfoLabel()));
}
