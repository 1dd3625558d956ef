/*
 * Checks how a Settings object loads its JSON settings file, falls back to defaults, and saves.
 * Construction reads the file, reconciles its stored banner set with the shipped default.json and
 * copies the shipped images into the ads folder. Save writes the seven known members in a fixed
 * order. A file that is not JSON, has a member of an unusable type, or is not a regular file is
 * moved aside under the .unreadable name, and later ones get -2, -3. A save never replaces a file
 * this run did not read in full, and a failed save raises IOException and leaves the old file as
 * it was.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/Exceptions.h"
#include "SettingsFixture.h"

namespace fs = std::filesystem;
using namespace SettingsFixture;
using Texts = std::vector<String>;

namespace {

// Compact text of the empty banner set, which several banner cases below expect as their fallback.
const char* const kEmptySet = R"({"date":0,"ads":[]})";

class SettingsTest : public ::testing::Test {
 protected:
  // Each test starts with a shipped set dated 1 and no images. Tests that need other shipped files
  // call Ship again.
  void SetUp() override { Ship({{"default.json", R"({"date": 1, "ads": []})"}}); }
};

TEST_F(SettingsTest, UnchangedRecordIsWrittenExactly) {
  Ship({});  // nothing shipped: the banner set stays the empty one
  Settings settings;
  EXPECT_TRUE(fs::is_directory(AdsDir()));
  EXPECT_FALSE(Support::FileExists(SettingsFile()));  // loading never writes
  settings.Save();
  // Two-space indentation, with Banners first and nested, then the other members in a fixed order.
  const String expected = R"({
  "Banners": {
    "date": 0,
    "ads": []
  },
  "UseFilters": true,
  "AddIndexNumbers": true,
  "IgnoreBackToBackDoubles": true,
  "TagFormat": "artist - title",
  "WordFilters": [],
  "SongFilters": []
})";
  EXPECT_EQ(Support::ReadFile(SettingsFile()), expected);
  // A second save of the unchanged record yields the same bytes.
  settings.Save();
  EXPECT_EQ(Support::ReadFile(SettingsFile()), expected);
}

TEST_F(SettingsTest, EverythingComesBackFromASaveUnchanged) {
  // Covers quotes, backslashes, slashes, line breaks, tabs, non-ASCII text, empty and duplicate
  // entries, and a literal backslash-u sequence. All of them must come back exactly as they were.
  const Texts words = {"say \"hi\"", "back\\slash", "a/b//c", "line\nbreak", "cr\r\nlf", "tab\there",
                       "Ärzte – 東京 🎵", "", "dup", "dup", "  padded  ", "\\u0041"};
  const Texts songs = {"", "", "x"};
  // A set from the backend, with members beyond "date" and "ads".
  auto received = JSONItem::Parse(
      R"({"date": 7, "ads": [{"filename": "x.png", "msToShow": 8000}], "extra": {"k": [1, 2.5, null, "http://a/b"]}})");
  {
    Settings settings;
    settings.WordFilters = words;
    settings.SongFilters = songs;
    settings.TagFormat = "neither \"format\" / at all";
    settings.UseFilters = false;
    settings.AddIndexNumbers = false;
    settings.IgnoreBackToBackDoubles = false;
    // The received set is stored as it is, members beyond "date" and "ads" included.
    settings.Banners = received;
    settings.Save();
  }
  const String first = Support::ReadFile(SettingsFile());
  Settings loaded;
  EXPECT_EQ(loaded.WordFilters, words);
  EXPECT_EQ(loaded.SongFilters, songs);
  EXPECT_EQ(loaded.TagFormat, "neither \"format\" / at all");
  EXPECT_FALSE(loaded.UseFilters);
  EXPECT_FALSE(loaded.AddIndexNumbers);
  EXPECT_FALSE(loaded.IgnoreBackToBackDoubles);
  // Compared as text, the loaded set still holds "extra" with its null and mixed numbers.
  EXPECT_EQ(Text(loaded.Banners), Text(received));
  loaded.Save();
  // Saving what was loaded gives the same bytes, so the round trip loses and reformats nothing.
  EXPECT_EQ(Support::ReadFile(SettingsFile()), first);
  // A file read in full is simply replaced by a save, not kept aside.
  EXPECT_FALSE(Support::FileExists(KeptAside()));
}

TEST_F(SettingsTest, UnknownMembersAreIgnoredAndDroppedAtTheNextSave) {
  Store(R"({"Extra": 1, "Nested": {"WordFilters": ["no"]}, "TagFormat": "title - artist",
            "WordFilters": ["w"], "SongFilters": [], "Other": [true]})");
  Settings settings;
  // Only top-level members count, so the WordFilters inside "Nested" is not taken.
  EXPECT_EQ(settings.TagFormat, "title - artist");
  EXPECT_EQ(settings.WordFilters, Texts{"w"});
  settings.Save();
  auto written = JSONItem::Parse(Support::ReadFile(SettingsFile()));
  // After the save only the seven known members remain, in this order.
  EXPECT_EQ(written->Names(), (Texts{"Banners", "UseFilters", "AddIndexNumbers", "IgnoreBackToBackDoubles",
                                     "TagFormat", "WordFilters", "SongFilters"}));
}

TEST_F(SettingsTest, MissingMembersKeepTheirDefaults) {
  Store(R"({"TagFormat": "anything"})");
  Settings settings;
  EXPECT_EQ(settings.TagFormat, "anything");
  EXPECT_TRUE(settings.UseFilters);
  EXPECT_TRUE(settings.AddIndexNumbers);
  EXPECT_TRUE(settings.IgnoreBackToBackDoubles);
  EXPECT_TRUE(settings.WordFilters.empty());
  EXPECT_TRUE(settings.SongFilters.empty());
  EXPECT_EQ(Text(settings.Banners), kEmptySet);  // the shipped set is not taken
  EXPECT_FALSE(Support::FileExists(KeptAside()));  // a missing member is no fault
}

// One settings file content, with the values expected after loading it and whether it counts as
// bad.
struct FileCase {
  const char* name;
  const char* content;
  bool bad;  // loading stops early and the file is kept aside
  bool useFilters;
  bool addIndexNumbers;
  const char* tagFormat;
  Texts words;
  Texts songs;
};

TEST_F(SettingsTest, BadFilesLoadQuietlyAndAreKeptAside) {
  // Members are taken one after another, and an unusable type stops loading but keeps what came
  // before it. In "TagFormat an object", AddIndexNumbers is already false and the WordFilters
  // after it are never read. In "element an object", only "a", ahead of the object, is kept.
  // Numbers, null and true in a list become "12", "1.5", "" and "True". As flags, 0 reads as false
  // and 2 as true.
  const FileCase cases[] = {
      {"empty", "", true, true, true, "artist - title", {}, {}},
      {"truncated", R"({"Banners": {"date": 1, "ads": []}, "UseFilters": fal)", true, true, true, "artist - title", {}, {}},
      {"not JSON", "UseFilters = false", true, true, true, "artist - title", {}, {}},
      {"an array", R"([{"UseFilters": false}])", true, true, true, "artist - title", {}, {}},
      {"Banners a string", R"({"Banners": "none", "UseFilters": false})", true, true, true, "artist - title", {}, {}},
      {"Banners an array", R"({"Banners": [], "UseFilters": false})", true, true, true, "artist - title", {}, {}},
      {"UseFilters a text", R"({"UseFilters": "no", "AddIndexNumbers": false})", true, true, true, "artist - title", {}, {}},
      {"TagFormat an object", R"({"AddIndexNumbers": false, "TagFormat": {}, "WordFilters": ["w"]})", true, true, false, "artist - title", {}, {}},
      {"WordFilters an object", R"({"UseFilters": false, "TagFormat": "t", "WordFilters": {}, "SongFilters": ["s"]})", true, false, true, "t", {}, {}},
      {"WordFilters a text", R"({"WordFilters": "w", "SongFilters": ["s"]})", true, true, true, "artist - title", {}, {}},
      {"element an object", R"({"WordFilters": ["a", {"x": 1}, "b"], "SongFilters": ["s"]})", true, true, true, "artist - title", {"a"}, {}},
      {"element an array", R"({"SongFilters": [[]]})", true, true, true, "artist - title", {}, {}},
      {"elements numbers and null", R"({"WordFilters": [12, 1.5, "x", null, true], "SongFilters": [-3]})", false, true, true, "artist - title", {"12", "1.5", "x", "", "True"}, {"-3"}},
      {"Booleans as numbers and null", R"({"UseFilters": 0, "AddIndexNumbers": 2, "IgnoreBackToBackDoubles": null})", false, false, true, "artist - title", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an older kept-aside file already in place, so a new copy must find
    // that name taken.
    fs::remove_all(SettingsDir());
    Support::WriteFile(KeptAside(), "an older kept-aside file");
    Store(c.content);
    std::optional<Settings> settings;
    // The optional lets construction happen inside ASSERT_NO_THROW while the object outlives the
    // macro.
    ASSERT_NO_THROW(settings.emplace());
    EXPECT_EQ(settings->UseFilters, c.useFilters);
    EXPECT_EQ(settings->AddIndexNumbers, c.addIndexNumbers);
    EXPECT_EQ(settings->TagFormat, c.tagFormat);
    EXPECT_EQ(settings->WordFilters, c.words);
    EXPECT_EQ(settings->SongFilters, c.songs);
    if (c.bad) {
      // The new copy goes beside the older one, which stays as it was.
      EXPECT_FALSE(Support::FileExists(SettingsFile()));
      EXPECT_EQ(Support::ReadFile(KeptAside()), "an older kept-aside file");
      EXPECT_EQ(Support::ReadFile(KeptAside() + "-2"), c.content);
      settings->Save();  // the kept-aside files survive the next save
      EXPECT_EQ(Support::ReadFile(KeptAside() + "-2"), c.content);
      EXPECT_EQ(Support::ReadFile(KeptAside()), "an older kept-aside file");
      EXPECT_TRUE(Support::FileExists(SettingsFile()));
    } else {
      // A file that loads without fault stays in place byte for byte.
      EXPECT_EQ(Support::ReadFile(SettingsFile()), c.content);
      EXPECT_EQ(Support::ReadFile(KeptAside()), "an older kept-aside file");
    }
  }
}

TEST_F(SettingsTest, SettingsFileThatIsAFolderIsKeptAside) {
  // A folder where the file belongs is moved aside whole, so the save can then write a regular
  // file.
  fs::create_directories(SettingsFile());
  Settings settings;
  EXPECT_TRUE(fs::is_directory(KeptAside()));
  EXPECT_NO_THROW(settings.Save());
  EXPECT_TRUE(fs::is_regular_file(SettingsFile()));
}

// One pairing of shipped and stored banner sets, with the set expected after loading.
struct BannerCase {
  const char* name;
  std::optional<String> shipped;  // default.json, or none shipped
  std::optional<String> stored;   // the stored "Banners", or no such member
  String expected;                // the banner set after loading, compact
  bool loadingEnds;               // the members after "Banners" are not read
};

TEST_F(SettingsTest, StoredBannerSetIsReconciledWithTheShippedOne) {
  // The shipped set is dated 2, and the cases store sets that are older, equal, newer or undated.
  const String shipped = R"({"date": 2, "ads": [{"filename": "s.png"}]})";
  const String shippedText = R"({"date":2,"ads":[{"filename":"s.png"}]})";
  // An older stored set gives way to the shipped one, and an equal or newer one stays with all its
  // members. A stored set without a date, or a chosen set without ads, becomes the empty set. A
  // shipped set without a date, or none shipped, ends loading after Banners, but only when the
  // stored set is dated.
  const BannerCase cases[] = {
      {"stored older", shipped, R"({"date": 1, "ads": [{"filename": "m.png"}]})", shippedText, false},
      {"stored equal", shipped, R"({"date": 2, "ads": [{"filename": "m.png"}]})", R"({"date":2,"ads":[{"filename":"m.png"}]})", false},
      {"stored newer", shipped, R"({"date": 3, "ads": [], "x": 1})", R"({"date":3,"ads":[],"x":1})", false},
      {"stored without date", shipped, R"({"ads": [{"filename": "m.png"}]})", kEmptySet, false},
      {"stored newer without ads", shipped, R"({"date": 9})", kEmptySet, false},
      {"shipped without ads replaces", R"({"date": 2})", R"({"date": 1, "ads": []})", kEmptySet, false},
      {"no Banners member", shipped, std::nullopt, kEmptySet, false},
      {"shipped without date", R"({"ads": []})", R"({"date": 1, "ads": []})", R"({"date":1,"ads":[]})", true},
      {"nothing shipped", std::nullopt, R"({"date": 1, "ads": []})", R"({"date":1,"ads":[]})", true},
      {"nothing shipped, stored undated", std::nullopt, R"({"ads": []})", kEmptySet, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(SettingsDir());
    if (c.shipped) Ship({{"default.json", *c.shipped}});
    else Ship({});
    // For a stored set this builds, for example, {"Banners": {"date": 1, "ads": []}, "UseFilters":
    // false}. With no stored set it builds just {"UseFilters": false}.
    const String content = "{" + (c.stored ? "\"Banners\": " + *c.stored + ", " : String()) + "\"UseFilters\": false}";
    Store(content);
    Settings settings;
    EXPECT_EQ(Text(settings.Banners), c.expected);
    // UseFilters becomes false only if loading reaches the member after Banners, so the expected
    // value equals loadingEnds. A load that ends early also moves the file aside.
    EXPECT_EQ(settings.UseFilters, c.loadingEnds);
    EXPECT_EQ(Support::FileExists(KeptAside()), c.loadingEnds);
  }
}

TEST_F(SettingsTest, FirstRunInstallsTheShippedImagesAndTakesTheShippedSet) {
  const String shipped = R"({"date": 4, "ads": [{"filename": "a.png"}]})";
  // Three shipped images plus the set, while b.png already sits in the ads folder with other
  // content.
  Ship({{"default.json", shipped}, {"a.png", "A"}, {"b.png", "B"}, {"c.png", "C"}});
  Support::WriteFile(AdsDir() + "/b.png", "mine");
  {
    Settings settings;
    // With no settings file, the shipped set is taken as it stands.
    EXPECT_EQ(Text(settings.Banners), R"({"date":4,"ads":[{"filename":"a.png"}]})");
    EXPECT_EQ(settings.TagFormat, "artist - title");
    EXPECT_TRUE(settings.UseFilters && settings.AddIndexNumbers && settings.IgnoreBackToBackDoubles);
  }
  EXPECT_EQ(Support::ReadFile(AdsDir() + "/a.png"), "A");
  EXPECT_EQ(Support::ReadFile(AdsDir() + "/b.png"), "mine");  // never overwritten
  EXPECT_EQ(Support::ReadFile(AdsDir() + "/c.png"), "C");
  // default.json holds the set, not an image, and is not copied.
  EXPECT_FALSE(Support::FileExists(AdsDir() + "/default.json"));

  fs::remove(AdsDir() + "/a.png");
  // This later load copies the removed image back.
  Settings again;
  EXPECT_EQ(Support::ReadFile(AdsDir() + "/a.png"), "A");
}

TEST_F(SettingsTest, FirstRunWithTheEmbeddedBanners) {
  Seams::Current().resourcesRoot.clear();  // the program's own resources
  Settings settings;
  ASSERT_TRUE(settings.Banners->HasName("date"));
  // The embedded set lists three ads.
  EXPECT_EQ(settings.Banners->Child("ads")->Count(), 3);
  for (const String name : {"vorlyn-tips-1.png", "vorlyn-tips-2.png", "vorlyn-tips-3.png"}) {
    SCOPED_TRACE(name);
    const String copy = AdsDir() + "/" + name;
    // Each copy matches its embedded resource, read through the ":/" path.
    EXPECT_EQ(Support::ReadFile(copy), TextInputStream::Open(FolderItem(":/default-ads/" + name))->ReadAll());
    // The copy comes out writable by its owner.
    EXPECT_NE(fs::status(copy).permissions() & fs::perms::owner_write, fs::perms::none);
  }
  EXPECT_FALSE(Support::FileExists(AdsDir() + "/default.json"));
}

TEST_F(SettingsTest, FailedCopyIsSkippedAndTheSettingsAreStillRead) {
  // A folder among the shipped items cannot be copied; it sorts before "default.json".
  Ship({{"default.json", R"({"date": 4, "ads": []})"}, {"z.png", "Z"}});
  fs::create_directories(Support::TempDir() + "/resources/default-ads/a-folder");
  Store(R"({"UseFilters": false, "WordFilters": ["w"]})");
  std::optional<Settings> settings;
  ASSERT_NO_THROW(settings.emplace());
  EXPECT_FALSE(settings->UseFilters);
  EXPECT_EQ(settings->WordFilters, Texts{"w"});
  // z.png sorts after the folder and is still copied, so one failed copy does not end the copying.
  EXPECT_EQ(Support::ReadFile(AdsDir() + "/z.png"), "Z");
  // A failed image copy is no fault of the settings file, which stays in place.
  EXPECT_FALSE(Support::FileExists(KeptAside()));
}

// However the ads folder fails, the stored settings load and the save at close keeps them.
TEST_F(SettingsTest, AnAdsFolderThatCannotTakeTheImagesLosesNoSettings) {
  Ship({{"default.json", R"({"date": 4, "ads": []})"}, {"a.png", "A"}});
  const String stored = R"({"UseFilters": false, "TagFormat": "title - artist", "WordFilters": ["clean"], "SongFilters": ["live"]})";
  struct Case {
    const char* name;
    // Each spoil puts something at the ads path that cannot hold the images.
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {"ads a plain file", [] { Support::WriteFile(AdsDir(), "not a folder"); }},
      {"ads a dangling link", [] { fs::create_symlink(SettingsDir() + "/gone", AdsDir()); }},
      {"ads a link to a file", [] {
         Support::WriteFile(SettingsDir() + "/file", "x");
         fs::create_symlink(SettingsDir() + "/file", AdsDir());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(SettingsDir());
    Store(stored);
    c.spoil();
    {
      std::optional<Settings> settings;
      ASSERT_NO_THROW(settings.emplace());
      EXPECT_FALSE(settings->UseFilters);
      EXPECT_EQ(settings->TagFormat, "title - artist");
      EXPECT_EQ(settings->WordFilters, Texts{"clean"});
      EXPECT_EQ(settings->SongFilters, Texts{"live"});
      // This save at close must keep the loaded values despite the ads folder.
      settings->Save();
    }
    Settings again;
    EXPECT_EQ(again.WordFilters, Texts{"clean"});
    EXPECT_EQ(again.SongFilters, Texts{"live"});
    EXPECT_FALSE(Support::FileExists(KeptAside()));
  }
}

// A read-only settings folder (as the user, not root) cannot take the ads folder either.
TEST_F(SettingsTest, AReadOnlySettingsFolderLosesNoSettings) {
  Ship({{"default.json", R"({"date": 4, "ads": []})"}, {"a.png", "A"}});
  Store(R"({"UseFilters": false, "WordFilters": ["clean"]})");
  ::chmod(SettingsFile().c_str(), 0666);
  ::chmod(AppData().c_str(), 0755);
  ::chmod(SettingsDir().c_str(), 0555);
  // RunUnprivileged runs the lambda without root rights, so the folder's modes take effect, and
  // hands back its result. The lambda returns 1 if the loaded values are wrong and 0 once the save
  // is done.
  const int result = Support::RunUnprivileged([] {
    Settings settings;
    if (settings.UseFilters || settings.WordFilters != Texts{"clean"}) return 1;
    settings.WordFilters.push_back("more");
    settings.Save();  // a writable file in a read-only folder is written in place
    return 0;
  });
  ::chmod(SettingsDir().c_str(), 0755);
  // 0 means the load inside saw the stored values and the save returned normally.
  EXPECT_EQ(result, 0);
  // The read-only folder kept the ads folder from being made.
  EXPECT_FALSE(fs::exists(AdsDir()));
  Settings again;
  EXPECT_FALSE(again.UseFilters);
  // The appended entry shows that the in-place write reached the file.
  EXPECT_EQ(again.WordFilters, (Texts{"clean", "more"}));
}

// A save never replaces a settings file that this run did not read.
TEST_F(SettingsTest, ASaveKeepsAsideAFileThatWasNotRead) {
  {
    SCOPED_TRACE("loading ended before the file was read");
    // A shipped set that is not JSON stops loading before the stored words are taken.
    Ship({{"default.json", "not JSON"}});
    Store(R"({"WordFilters": ["mine"]})");
    Settings settings;
    EXPECT_TRUE(settings.WordFilters.empty());
    settings.Save();
    // Before writing, the save moved the unread file aside.
    EXPECT_EQ(Support::ReadFile(KeptAside()), R"({"WordFilters": ["mine"]})");
    settings.Save();  // what this run wrote itself is simply replaced
    EXPECT_FALSE(Support::FileExists(KeptAside() + "-2"));
  }
  fs::remove_all(SettingsDir());
  {
    SCOPED_TRACE("the file appeared after loading");
    Ship({{"default.json", R"({"date": 1, "ads": []})"}});
    Settings first;  // a first run: no file
    Store(R"({"WordFilters": ["from elsewhere"]})");
    first.Save();
    // A file that appeared after the load is kept aside at the save too.
    EXPECT_EQ(Support::ReadFile(KeptAside()), R"({"WordFilters": ["from elsewhere"]})");
  }
  fs::remove_all(SettingsDir());
  {
    SCOPED_TRACE("the file could not be kept aside");
    Ship({{"default.json", "not JSON"}});
    Store(R"({"WordFilters": ["mine"]})");
    Settings settings;
    // Writable in place, but the folder refuses the rename that would keep it aside.
    const String original = Support::ReadFile(SettingsFile());
    ::chmod(SettingsFile().c_str(), 0666);
    ::chmod(AppData().c_str(), 0755);
    ::chmod(SettingsDir().c_str(), 0555);
    // The lambda returns 0 only when the save raises IOException, and 1 when it returns normally.
    const int result = Support::RunUnprivileged([&] {
      try {
        settings.Save();
      } catch (const IOException&) {
        return 0;
      }
      return 1;
    });
    ::chmod(SettingsDir().c_str(), 0755);
    EXPECT_EQ(result, 0) << "a file that cannot be kept aside must not be replaced";
    // The refused rename left the unread file untouched.
    EXPECT_EQ(Support::ReadFile(SettingsFile()), original);
  }
}

TEST_F(SettingsTest, EveryBadStartKeepsItsOwnCopy) {
  // Each round stores a new bad file over the one the previous save wrote. The load moves it aside
  // and the save writes a fresh file.
  for (const String content : {"first bad", "second bad", "third bad"}) {
    Store(content);
    Settings settings;
    settings.Save();
  }
  // The copies take the next free names in turn: .unreadable, then -2, then -3.
  EXPECT_EQ(Support::ReadFile(KeptAside()), "first bad");
  EXPECT_EQ(Support::ReadFile(KeptAside() + "-2"), "second bad");
  EXPECT_EQ(Support::ReadFile(KeptAside() + "-3"), "third bad");
}

// A pipe or device in place of a file counts as unreadable or missing; nothing waits on it.
TEST_F(SettingsTest, NonRegularFilesAreNeverWaitedOn) {
  ::alarm(60);  // reading a pipe with no writer would otherwise hang here for ever
  {
    SCOPED_TRACE("Settings.json a pipe");
    fs::create_directories(SettingsDir());
    // A named pipe with no writer stands where the file belongs.
    ASSERT_EQ(0, ::mkfifo(SettingsFile().c_str(), 0644));
    Settings settings;
    EXPECT_TRUE(settings.WordFilters.empty());
    // The pipe itself is moved aside and is still a pipe.
    EXPECT_EQ(fs::status(KeptAside()).type(), fs::file_type::fifo);
    settings.Save();
    EXPECT_TRUE(fs::is_regular_file(SettingsFile()));
  }
  fs::remove_all(SettingsDir());
  {
    SCOPED_TRACE("Pref a pipe");
    fs::create_directories(AppData() + "/Vorlyn");
    ASSERT_EQ(0, ::mkfifo((AppData() + "/Vorlyn/Pref").c_str(), 0644));
    Settings settings;
    EXPECT_TRUE(settings.WordFilters.empty());
    // A Pref pipe counts as missing, so the defaults stay, AddIndexNumbers on.
    EXPECT_TRUE(settings.AddIndexNumbers);
  }
  fs::remove_all(SettingsDir());
  {
    SCOPED_TRACE("Settings.json a link to a device");
    fs::create_directories(SettingsDir());
    // A link to a device that yields endless zero bytes.
    fs::create_symlink("/dev/zero", SettingsFile());
    Settings settings;
    EXPECT_TRUE(settings.UseFilters);
    // The link itself is moved aside, not the device it points to.
    EXPECT_TRUE(fs::is_symlink(KeptAside()));
  }
  ::alarm(0);
}

TEST_F(SettingsTest, SettingsFilePresentMeansThePrefFileIsNotRead) {
  // Read, this Pref would give the word "word", the song "song" and AddIndexNumbers off; none of
  // that shows below.
  Support::WriteFile(AppData() + "/Vorlyn/Pref", "h\n0\nword\nh\n0\nsong\n0\n0\n1\n");
  Store(R"({"TagFormat": "artist - title"})");
  Settings settings;
  EXPECT_TRUE(settings.WordFilters.empty());
  EXPECT_TRUE(settings.SongFilters.empty());
  EXPECT_TRUE(settings.AddIndexNumbers);
  EXPECT_EQ(settings.TagFormat, "artist - title");
}

TEST_F(SettingsTest, UnwritableTargetRaisesAndLeavesTheOldFile) {
  {
    SCOPED_TRACE("settings folder is a file");
    Support::WriteFile(SettingsDir(), "not a folder");
    Settings settings;
    EXPECT_THROW(settings.Save(), IOException);
    // The file standing in the folder's place is left unchanged.
    EXPECT_EQ(Support::ReadFile(SettingsDir()), "not a folder");
    fs::remove(SettingsDir());
  }
  {
    SCOPED_TRACE("settings file is a folder");
    Store("{}");
    Settings settings;  // read in full: a save may replace it
    // The file is swapped for a folder after the load, so the save meets a folder.
    fs::remove(SettingsFile());
    fs::create_directories(SettingsFile());
    Support::WriteFile(SettingsFile() + "/inside", "kept");
    try {
      settings.Save();
      ADD_FAILURE() << "no IOException";
    } catch (const IOException& e) {
      // The message names the file that could not be written.
      EXPECT_NE(String(e.what()).find("Settings.json"), String::npos) << e.what();
    }
    EXPECT_EQ(Support::ReadFile(SettingsFile() + "/inside"), "kept");
    fs::remove_all(SettingsFile());
  }
  // A file-size limit makes the write fail part-way, even for root: the disk-full case.
  for (size_t entries : {size_t(1), size_t(1000)}) {
    SCOPED_TRACE("write fails part-way, entries: " + std::to_string(entries));
    Settings settings;
    settings.WordFilters = {"old"};
    settings.Save();
    const String old = Support::ReadFile(SettingsFile());
    // One entry of 100 characters, or 1000 of them, makes the record larger than the 200-byte
    // limit set below.
    settings.WordFilters.assign(entries, String(100, 'x'));
    // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of ending the
    // process.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 200;
    // The limit is set only after the first save, which must succeed.
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(settings.Save(), IOException);
    // Limit and handler are restored before any check, so later writes are not cut short.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(Support::ReadFile(SettingsFile()), old);
    std::vector<String> left;
    for (const auto& entry : fs::directory_iterator(SettingsDir())) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (Texts{"Settings.json", "ads"}));  // no temporary file left behind
    fs::remove_all(SettingsDir());
  }
}

TEST(EmptyBannerSet, HasIntegerDateZeroAndNoAds) {
  auto set = Settings::EmptyBannerSet();
  EXPECT_EQ(set->Value("date").GetType(), Variant::Type::Integer);
  EXPECT_EQ(set->ToString(), kEmptySet);
  // This compares pointers. Each call returns a new object, so changing one set leaves later ones
  // untouched.
  EXPECT_NE(set, Settings::EmptyBannerSet());  // a new object each time
}

}  // namespace
