/*
 * Checks how Settings takes over values from the older line-based Pref file when there is no
 * settings file yet. The cases show the layout: a header line, then a number giving the last index
 * of the word list, then the word entries. Next come another header and number with the song
 * entries, and then one line each for AddIndexNumbers, IgnoreBackToBackDoubles and the tag format.
 * The Pref in the shared folder is read only when the own folder under AppData is missing. Loading
 * writes no settings file, and the import leaves UseFilters on.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SettingsFixture.h"

namespace fs = std::filesystem;
using namespace SettingsFixture;
using Texts = std::vector<String>;

namespace {

class OldPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { Ship({{"default.json", R"({"date": 1, "ads": []})"}}); }
};

// The whole literal, NUL bytes included.
template <size_t N>
String Bytes(const char (&text)[N]) {
  // N counts the closing NUL, so N - 1 keeps every other byte; Bytes("a\0b") has length 3.
  return String(text, N - 1);
}

struct PrefCase {
  const char* name;
  String pref;
  Texts words;
  Texts songs;
  bool addIndexNumbers;
  bool ignoreDoubles;
  const char* tagFormat;
};

TEST_F(OldPrefsTest, PrefLinesAreTakenOver) {
  // In "three, taken unchanged" the bound is 2, so three word lines are taken as they stand,
  // blanks and an empty entry included. A fractional bound is cut toward zero (2.7 gives 2, -0.5
  // gives 0), and text gives 0. Only the exact line "1" turns a flag on. A format line of "0"
  // selects "artist - title", and any other or missing line "title - artist". A file that ends
  // early leaves both flags off.
  const PrefCase cases[] = {
      {"empty lists", "head\n-1\nhead\n-1\n1\n1\n0\n", {}, {}, true, true, "artist - title"},
      {"one entry each", "head\n0\nw\nhead\n0\ns\n1\n0\n1\n", {"w"}, {"s"}, true, false, "title - artist"},
      {"three, taken unchanged", "h\n2\n a \n\n a \nh\n-1\n0\n1\nx\n", {" a ", "", " a "}, {}, false, true, "title - artist"},
      {"2.7 counts as 2", "h\n2.7\n1\n2\n3\nh\n-1\n1\n1\n0\n", {"1", "2", "3"}, {}, true, true, "artist - title"},
      {"-0.5 counts as 0", "h\n-0.5\nw\nh\n-2\n1\n1\n0\n", {"w"}, {}, true, true, "artist - title"},
      {"no number counts as 0", "h\nabc\nw\nh\n\ns\n1\n1\n0\n", {"w"}, {"s"}, true, true, "artist - title"},
      {"only 1 is True", "h\n-1\nh\n-1\ntrue\n01\n0\n", {}, {}, false, false, "artist - title"},
      {"a blank before 1", "h\n-1\nh\n-1\n 1\n1 \n \n", {}, {}, false, false, "title - artist"},
      {"empty format line", "h\n-1\nh\n-1\n1\n1\n\nignored\n", {}, {}, true, true, "title - artist"},
      {"CR LF line ends", "h\r\n1\r\nw1\r\nw2\r\nh\r\n-1\r\n1\r\n1\r\n0\r\n", {"w1", "w2"}, {}, true, true, "artist - title"},
      {"short file", "h\n5\nw1\nw2\n", {"w1", "w2"}, {}, false, false, "title - artist"},
      {"huge bound", "h\n4611686018427387904\nw1\nw2", {"w1", "w2"}, {}, false, false, "title - artist"},
      {"huge song bound", "h\n-1\nh\n1e300\ns\n", {}, {"s"}, false, false, "title - artist"},
      {"binary junk", Bytes("\xff\xfe\0junk\n0\n\x80\x01\n\0\n-1\n1\n1\n0\n"), {"\x80\x01"}, {}, true, true, "artist - title"},
      {"empty file", "", {}, {}, false, false, "title - artist"},
  };
  // Removing the settings folder makes each case a load with no settings file, so the Pref is
  // read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(SettingsDir());
    Support::WriteFile(AppData() + "/Vorlyn/Pref", c.pref);
    Settings settings;
    EXPECT_EQ(settings.WordFilters, c.words);
    EXPECT_EQ(settings.SongFilters, c.songs);
    EXPECT_EQ(settings.AddIndexNumbers, c.addIndexNumbers);
    EXPECT_EQ(settings.IgnoreBackToBackDoubles, c.ignoreDoubles);
    EXPECT_EQ(settings.TagFormat, c.tagFormat);
    EXPECT_TRUE(settings.UseFilters);
    // Loading alone writes no settings file, even after an import.
    EXPECT_FALSE(Support::FileExists(SettingsFile()));
  }
}

TEST_F(OldPrefsTest, ImportedValuesReachTheSettingsFileAndPrefStays) {
  const String pref = "h\n1\nw1\nw/2\nh\n0\ns\n0\n1\n1\n";
  Support::WriteFile(Support::TempDir() + "/shared/Vorlyn/Pref", pref);  // only the shared one exists
  {
    Settings settings;
    EXPECT_EQ(settings.WordFilters, (Texts{"w1", "w/2"}));
    settings.Save();
  }
  // The save leaves Pref byte for byte as it was.
  EXPECT_EQ(Support::ReadFile(Support::TempDir() + "/shared/Vorlyn/Pref"), pref);
  Support::WriteFile(Support::TempDir() + "/shared/Vorlyn/Pref", "h\n0\nother\nh\n-1\n1\n1\n0\n");
  Settings loaded;  // from the settings file now, not from Pref
  // These are the first Pref's values. Bound 1 gives two words, bound 0 the song "s", then "0" for
  // AddIndexNumbers, "1" for doubles and "1" for title first.
  EXPECT_EQ(loaded.WordFilters, (Texts{"w1", "w/2"}));
  EXPECT_EQ(loaded.SongFilters, Texts{"s"});
  EXPECT_FALSE(loaded.AddIndexNumbers);
  EXPECT_TRUE(loaded.IgnoreBackToBackDoubles);
  EXPECT_EQ(loaded.TagFormat, "title - artist");
}

TEST_F(OldPrefsTest, WhichFolderIsRead) {
  const String sharedPref = Support::TempDir() + "/shared/Vorlyn/Pref";
  {
    SCOPED_TRACE("own folder without Pref hides the shared one");
    // Read, this Pref would turn both flags off and put the title first, so the defaults below
    // show it was skipped.
    Support::WriteFile(sharedPref, "h\n0\nshared\nh\n-1\n0\n0\n1\n");
    fs::create_directories(AppData() + "/Vorlyn");
    Settings settings;
    EXPECT_TRUE(settings.WordFilters.empty());
    EXPECT_TRUE(settings.AddIndexNumbers);
    EXPECT_EQ(settings.TagFormat, "artist - title");
  }
  {
    SCOPED_TRACE("neither folder");
    fs::remove_all(AppData() + "/Vorlyn");
    fs::remove_all(Support::TempDir() + "/shared/Vorlyn");
    Settings settings;
    EXPECT_TRUE(settings.WordFilters.empty() && settings.SongFilters.empty());
    // With no Pref anywhere, both flags stay on and the artist comes first. An empty Pref instead
    // gives both flags off and the title first.
    EXPECT_TRUE(settings.AddIndexNumbers && settings.IgnoreBackToBackDoubles && settings.UseFilters);
    EXPECT_EQ(settings.TagFormat, "artist - title");
  }
}

TEST_F(OldPrefsTest, UnreadablePrefChangesNothing) {
  fs::create_directories(AppData() + "/Vorlyn/Pref");  // a folder cannot be opened as text
  Settings settings;
  // The no-Pref defaults remain, not the flags an empty Pref would turn off.
  EXPECT_TRUE(settings.WordFilters.empty());
  EXPECT_TRUE(settings.AddIndexNumbers && settings.IgnoreBackToBackDoubles);
  EXPECT_EQ(settings.TagFormat, "artist - title");
}

}  // namespace
