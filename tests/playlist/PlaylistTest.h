// A main window with default settings, and tagged audio files made to order.
#pragma once
#include <gtest/gtest.h>

#include "app/App.h"
#include "app/FileTypes.h"
#include "controls/CustomIconButton.h"
#include "mainwindow/MainWindow.h"
#include "platform/Clipboard.h"
#include "platform/Text.h"
#include "platform/testing/Testing.h"
#include "platform/testing/TestingList.h"
#include "playlist/TrackItem.h"
#include "settings/Settings.h"
#include "support/Support.h"
#include "support/TaggedMp3.h"

namespace playlist_test {

using Support::WriteTaggedMp3;

struct Track {
  String artist, title;
};

// Fixture for the playlist tests. SetUp starts the application and keeps the main window, its list
// box and its settings record, which the helpers below work on.
class PlaylistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Support::StartApplication();
    w = MainWindow();
    list = w->ItemsListbox();
    settings = w->SettingsRecord();
    // A fatal failure in SetUp keeps the test body from running, so no helper reaches a null
    // settings record.
    ASSERT_TRUE(settings);
  }

  // Options as a row-building case wants them.
  struct Options {
    bool numbers = false, doubles = false, filters = false;
    String format = "artist - title";
  };
  void SetOptions(const Options& o) {
    settings->AddIndexNumbers = o.numbers;
    settings->IgnoreBackToBackDoubles = o.doubles;
    settings->UseFilters = o.filters;
    settings->TagFormat = o.format;
    // Rebuilds the rows at once, so the next Rows() or Tags() already reflects these options.
    w->RefreshListbox();
  }

  // Writes one tagged file per track and drops them all at once.
  void DropTracks(const std::vector<Track>& tracks) {
    std::vector<String> paths;
    for (size_t i = 0; i < tracks.size(); ++i)
      paths.push_back(WriteTaggedMp3(Support::TempDir() + "/drop" + std::to_string(dropCount) + "/t" +
                                         std::to_string(i) + ".mp3",
                                     tracks[i].artist, tracks[i].title));
    // The counter rises only after the loop. The first drop writes drop0/t0.mp3, drop0/t1.mp3 and
    // so on, and a later drop in the same test uses drop1, so it cannot overwrite the first drop's
    // files.
    ++dropCount;
    // All files arrive in one drop, giving one item per track in track order.
    Testing::DropFiles(*list, paths);
  }

  std::vector<String> Rows() const {
    std::vector<String> out;
    for (int64 r = 0; r < list->ListCount(); ++r) out.push_back(list->Cell(r, 0));
    return out;
  }
  std::vector<int64> Tags() const {
    std::vector<int64> out;
    // The row-building cases show that a tag holds the index of the item the row stands for. That
    // index does not change when earlier items get no row.
    for (int64 r = 0; r < list->ListCount(); ++r) out.push_back(list->RowTagAt(r).IntegerValue());
    return out;
  }
  std::vector<String> ItemTexts() const {
    std::vector<String> out;
    // Items() also holds deleted and hidden items, so this list can be longer than Rows().
    for (auto& item : w->Items()) out.push_back(item->Artist + "|" + item->Title);
    return out;
  }
  void Select(std::initializer_list<int64> rows) {
    // Each listed row is marked selected in turn, so several rows can end up selected together.
    for (int64 r : rows) list->SetSelected(r, true);
  }
  // A press and release inside an icon button.
  static void Press(CustomIconButton& button) { Testing::Click(button, 12, 12); }

  std::shared_ptr<class MainWindow> w;
  std::shared_ptr<Listbox> list;
  std::shared_ptr<::Settings> settings;
  int dropCount = 0;
};

}  // namespace playlist_test
