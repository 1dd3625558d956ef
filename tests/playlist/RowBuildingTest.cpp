// How items and options become rows: texts, numbers, tags, filters and doubles.
#include "PlaylistTest.h"

namespace playlist_test {
namespace {

// One table case. The tracks are dropped with these options and filter lists, the listed items are
// then flagged deleted, and the rows and their tags are compared.
struct RowCase {
  const char* name;
  std::vector<Track> tracks = {};
  bool numbers = false, doubles = false, filters = false;
  String format = "artist - title";
  std::vector<String> songFilters = {}, wordFilters = {};
  std::vector<size_t> deleted = {};  // flagged after the drop's rebuild, then rebuilt again
  std::vector<String> rows = {};
  // When this is left empty while rows are expected, the tags go unchecked.
  std::vector<int64> tags = {};
};

const Track AnnRain{"Ann", "Rain"};

// Take the song filter "live". It matches "B - Live Y" despite the capital L, so that item gets no
// row. The third item then directly follows the first and is hidden as its double. "C - Z" is
// numbered 2 but tagged 3. In "each word filter is applied once", removing "cd" from "acdb" forms
// "ab", and the earlier filter "ab" does not remove it again.
TEST_F(PlaylistTest, RowsFollowItemsAndOptions) {
  // Word filters trim only the ends. "Ann feat. Bo" without "feat." becomes "Ann  Bo" with both
  // inner blanks kept, while "Blue Day (Remastered)" loses its trailing blank. Song filters look
  // at the tags before any word filter changes them, so "Ann feat Bo" is dropped by "feat" even
  // though the word filter would have cut that word out.
  const std::vector<RowCase> cases = {
      {.name = "no items", .numbers = true, .doubles = true, .filters = true},
      {.name = "every item deleted", .tracks = {AnnRain, {"Bo", "Sun"}}, .numbers = true,
       .deleted = {0, 1}},
      {.name = "three equal items make one numbered row", .tracks = {AnnRain, AnnRain, AnnRain},
       .numbers = true, .doubles = true, .rows = {"1. Ann - Rain"}, .tags = {0}},
      {.name = "only consecutive doubles are hidden", .tracks = {{"A", "X"}, {"B", "Y"}, {"A", "X"}},
       .doubles = true, .rows = {"A - X", "B - Y", "A - X"}, .tags = {0, 1, 2}},
      {.name = "a deleted item does not separate doubles", .tracks = {{"A", "X"}, {"B", "Y"}, {"A", "X"}},
       .doubles = true, .deleted = {1}, .rows = {"A - X"}, .tags = {0}},
      {.name = "a song-filtered item does not separate doubles",
       .tracks = {{"A", "X"}, {"B", "Live Y"}, {"A", "X"}, {"C", "Z"}}, .numbers = true, .doubles = true,
       .filters = true, .songFilters = {"live"}, .rows = {"1. A - X", "2. C - Z"}, .tags = {0, 3}},
      {.name = "doubles ignore letter case", .tracks = {{"ANN", "Rain"}, {"Ann", "rain"}}, .doubles = true,
       .rows = {"ANN - Rain"}, .tags = {0}},
      {.name = "doubles ignore letter case beyond ASCII", .tracks = {{"DIE ÄRZTE", "Ö"}, {"die ärzte", "ö"}},
       .doubles = true, .rows = {"DIE ÄRZTE - Ö"}, .tags = {0}},
      {.name = "doubles kept when not ignored", .tracks = {{"ANN", "Rain"}, {"Ann", "rain"}},
       .rows = {"ANN - Rain", "Ann - rain"}, .tags = {0, 1}},
      {.name = "numbers skip deleted items, tags keep the indices",
       .tracks = {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}}, .numbers = true,
       .deleted = {0, 1}, .rows = {"1. C - 3", "2. D - 4", "3. E - 5"}, .tags = {2, 3, 4}},
      {.name = "numbers skip song-filtered items",
       .tracks = {{"A live", "1"}, {"B", "LIVE 2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}}, .numbers = true,
       .filters = true, .songFilters = {"live"}, .rows = {"1. C - 3", "2. D - 4", "3. E - 5"},
       .tags = {2, 3, 4}},
      {.name = "song filter ignores letter case", .tracks = {{"Ann", "Hello (Live)"}, AnnRain}, .filters = true,
       .songFilters = {"live"}, .rows = {"Ann - Rain"}, .tags = {1}},
      {.name = "song filter folds case beyond ASCII", .tracks = {{"Die ÄRZTE", "X"}, AnnRain}, .filters = true,
       .songFilters = {"ärzte"}, .rows = {"Ann - Rain"}, .tags = {1}},
      {.name = "filters off consults no list", .tracks = {{"Ann", "Hello (Live)"}}, .songFilters = {"live"},
       .wordFilters = {"Hello"}, .rows = {"Ann - Hello (Live)"}, .tags = {0}},
      {.name = "word filters cut text and trim the ends",
       .tracks = {{"Ann feat. Bo", "Blue Day (Remastered)"}}, .filters = true,
       .wordFilters = {"(Remastered)", "feat."}, .rows = {"Ann  Bo - Blue Day"}, .tags = {0}},
      {.name = "each word filter is applied once, in order", .tracks = {{"acdb", "x"}}, .filters = true,
       .wordFilters = {"ab", "cd"}, .rows = {"ab - x"}, .tags = {0}},
      {.name = "word filters match letter case exactly", .tracks = {{"Ann", "Hello LIVE live"}}, .filters = true,
       .wordFilters = {"live"}, .rows = {"Ann - Hello LIVE"}, .tags = {0}},
      {.name = "song filters judge the unfiltered tags", .tracks = {{"Ann feat Bo", "Rain"}}, .filters = true,
       .songFilters = {"feat"}, .wordFilters = {"feat"}},
      {.name = "word filters may empty both parts", .tracks = {{"Ann", "Rain"}}, .numbers = true,
       .filters = true, .wordFilters = {"Ann", "Rain"}, .rows = {"1.  - "}, .tags = {0}},
      {.name = "empty filter entries match and remove nothing", .tracks = {{" Ann ", "Rain"}}, .filters = true,
       .songFilters = {""}, .wordFilters = {""}, .rows = {"Ann - Rain"}, .tags = {0}},
      {.name = "filters off leave blanks at the ends", .tracks = {{" Ann ", "Rain"}},
       .rows = {" Ann  - Rain"}, .tags = {0}},
      {.name = "title first", .tracks = {AnnRain}, .format = "title - artist", .rows = {"Rain - Ann"}},
      {.name = "format in capitals", .tracks = {AnnRain}, .format = "ARTIST - TITLE", .rows = {"Ann - Rain"}},
      {.name = "unknown format puts the title first", .tracks = {AnnRain}, .format = "", .rows = {"Rain - Ann"}},
      {.name = "numbered row, title first", .tracks = {{"X", "Y"}, {"Z", "W"}, AnnRain}, .numbers = true,
       .format = "title - artist", .rows = {"1. Y - X", "2. W - Z", "3. Rain - Ann"}, .tags = {0, 1, 2}},
      {.name = "doubles are judged before numbering", .tracks = {AnnRain, AnnRain, {"Bo", "Sun"}},
       .numbers = true, .doubles = true, .rows = {"1. Ann - Rain", "2. Bo - Sun"}, .tags = {0, 2}},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing gives each case an empty item list. dropCount keeps rising, so no case reuses
    // another's files.
    w->ClearButton_Action(*w->ClearButton());
    // The filter lists go in before the drop, so the rebuild that follows the drop already uses
    // them.
    settings->SongFilters = c.songFilters;
    settings->WordFilters = c.wordFilters;
    SetOptions({.numbers = c.numbers, .doubles = c.doubles, .filters = c.filters, .format = c.format});
    DropTracks(c.tracks);
    ASSERT_EQ(c.tracks.size(), w->Items().size());
    // Items() keeps every dropped item in drop order, so the case's indices address its tracks
    // directly.
    for (size_t i : c.deleted) w->Items()[i]->Deleted = true;
    // A second rebuild turns the deleted flags into rows.
    w->RefreshListbox();

    EXPECT_EQ(c.rows, Rows());
    // Tags are compared when the case lists some. They are also compared when no rows are
    // expected, and then the actual tags must be empty too. "title first" lists only its row, so
    // its tags are skipped.
    if (!c.tags.empty() || c.rows.empty()) {
      EXPECT_EQ(c.tags, Tags());
    }
  }
}

TEST_F(PlaylistTest, ARowShowsAgainAsSoonAsItIsNoLongerADouble) {
  SetOptions({.doubles = true});
  DropTracks({{"A", "X"}, {"B", "Y"}, {"A", "X"}, {"A", "X"}});
  ASSERT_EQ(4u, w->Items().size());
  EXPECT_EQ((std::vector<String>{"A - X", "B - Y", "A - X"}), Rows());
  // The fourth item directly follows an equal third item, so it gets Show false and no row.
  EXPECT_FALSE(w->Items()[3]->Show);

  // No wait for the flag that the last rebuild left.
  settings->IgnoreBackToBackDoubles = false;
  // With doubles no longer ignored, this one rebuild gives the fourth item its row back.
  w->RefreshListbox();
  EXPECT_EQ((std::vector<String>{"A - X", "B - Y", "A - X", "A - X"}), Rows());
  EXPECT_TRUE(w->Items()[3]->Show);

  // Removing B makes the third item a double of the first.
  settings->IgnoreBackToBackDoubles = true;
  w->RefreshListbox();
  list->SetSelected(1, true);
  // Deleting row 1, B's row, leaves B in Items with its deleted flag. The rebuild then finds items
  // 2 and 3 right after item 0, so only tag 0 remains.
  Testing::PressKey(*list, "Delete");
  EXPECT_EQ((std::vector<String>{"A - X"}), Rows());
  EXPECT_EQ((std::vector<int64>{0}), Tags());
  EXPECT_FALSE(w->Items()[2]->Show);
  EXPECT_TRUE(w->Items()[1]->Show) << "a deleted item keeps its flag";
}

TEST_F(PlaylistTest, RebuildKeepsTheScrollPosition) {
  SetOptions({.numbers = true});
  std::vector<Track> many;
  for (int i = 0; i < 200; ++i) many.push_back({"Artist " + std::to_string(i), "Song"});
  DropTracks(many);
  list->SetScrollPosition(120);
  // Events are processed so the scroll has taken effect before it is read back.
  Testing::ProcessEvents();
  ASSERT_EQ(120, list->ScrollPosition());

  settings->TagFormat = "title - artist";
  w->RefreshListbox();
  Testing::ProcessEvents();
  // Nothing is skipped, so row 120 shows item 120, numbered from 1 and hence "121."; the new
  // format puts its title first.
  EXPECT_EQ("121. Song - Artist 120", list->Cell(120, 0));
  // The rebuild leaves the scroll position where it was.
  EXPECT_EQ(120, list->ScrollPosition());
}

}  // namespace
}  // namespace playlist_test
