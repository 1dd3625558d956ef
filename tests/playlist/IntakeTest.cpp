// Dropping files on the list: which are taken, in which order, with which texts.
#include <filesystem>
#include <tuple>

#include "PlaylistTest.h"

namespace playlist_test {
namespace {

String Dir() { return Support::TempDir() + "/music"; }

TEST_F(PlaylistTest, ListIsPreparedEmptyAndAcceptsDrops) {
  EXPECT_EQ(0, list->ListCount());
  EXPECT_TRUE(w->Items().empty());
  Testing::DropFiles(*list, {Support::Fixture("tagged.mp3")});
  EXPECT_EQ(1u, w->Items().size());
}

TEST_F(PlaylistTest, EveryFormatIsTakenInDropOrderWithOneRebuild) {
  SetOptions({.numbers = true});
  const std::vector<std::pair<const char*, const char*>> files = {
      {"tagged.ogg", "Håkon Ørsted|Ça va, ça vient"},
      {"tagged.mp3", "Die Ärzte|Männer sind Schweine"},
      {"tagged.aiff", "Greta Holm|Winter Light"},
      {"tagged.mp4", "Ann Carver|Rain on Glass"},
      {"id3.wav", "Cleo Marsh|Paper Moon"},
      {"tagged.m4a", "Bo Lindqvist|Harbour Lights"},
      {"tagged.aif", "Finn Oaks|Copper Sky"},
      {"info.wav", "Dario Pell|Slow Tide"},
      {"both.wav", "Eda Quill|Night Ferry"},
  };
  std::vector<String> paths, expected;
  for (auto& [file, texts] : files) {
    paths.push_back(Support::Fixture(file));
    expected.push_back(texts);
  }
  const int64 resets = Testing::ListModelResets(*list);
  Testing::DropFiles(*list, paths);

  EXPECT_EQ(expected, ItemTexts());
  EXPECT_EQ(resets + 1, Testing::ListModelResets(*list)) << "one rebuild for the whole drop";
  ASSERT_EQ(9, list->ListCount());
  EXPECT_EQ("1. Håkon Ørsted - Ça va, ça vient", list->Cell(0, 0));
  EXPECT_EQ("9. Eda Quill - Night Ferry", list->Cell(8, 0));
}

TEST_F(PlaylistTest, ExtensionsAreComparedIgnoringLetterCase) {
  // Each accepted file is a real file of its format (TagLib picks its reader by the extension).
  const std::vector<std::tuple<String, const char*, bool>> names = {
      {"a.MP3", "tagged.mp3", true},   {"b.Mp3", "tagged.mp3", true},   {"c.AIF", "tagged.aif", true},
      {"d.aiff", "tagged.aiff", true}, {"e.AiFf", "tagged.aiff", true}, {"f.OGG", "tagged.ogg", true},
      {"g.Wav", "id3.wav", true},      {"h.M4A", "tagged.m4a", true},   {"i.mP4", "tagged.mp4", true},
      {"noextension", "tagged.mp3", false}, {"j.mp3.txt", "tagged.mp3", false},
      {"k.flac", "tagged.mp3", false},      {".mp3", "tagged.mp3", false},
      {"l.mp", "tagged.mp3", false},        {"m.aiff2", "tagged.aiff", false},
  };
  std::vector<String> paths;
  std::vector<String> expected;
  for (auto& [name, fixture, accepted] : names) {
    paths.push_back(Support::CopyFixture(fixture, Dir(), name));
    if (accepted) expected.push_back(name);
  }
  Testing::DropFiles(*list, paths);
  ASSERT_EQ(expected.size(), w->Items().size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_FALSE(w->Items()[i]->Artist.empty()) << expected[i] << " was read as its own format";
}

TEST_F(PlaylistTest, NamesThatAreNotUtf8AreTaken) {
  SetOptions({});
  // Latin-1 names, as old disks and archives hold them: the bytes E9 (é) and C4 (Ä) alone.
  const std::vector<String> paths = {Support::CopyFixture("tagged.mp3", Dir(), "Caf\xE9.mp3"),
                                     Support::CopyFixture("tagged.ogg", Dir() + "/\xC4lbum", "Track.ogg")};
  Testing::DropFiles(*list, paths);
  EXPECT_EQ((std::vector<String>{"Die Ärzte - Männer sind Schweine", "Håkon Ørsted - Ça va, ça vient"}), Rows());
}

TEST_F(PlaylistTest, FilesInOtherProgramsFormsAreTaken) {
  SetOptions({});
  const String mp3 = Support::Fixture("tagged.mp3");
  const String latin1 = Support::CopyFixture("tagged.ogg", Dir(), "Caf\xE9.ogg");
  // A byte-order mark before the first line.
  Testing::DropURIList(*list, "\xEF\xBB\xBF" "file://" + mp3 + "\r\n");
  EXPECT_EQ((std::vector<String>{"Die Ärzte - Männer sind Schweine"}), Rows());

  // The local host named, in any case; a Latin-1 name as raw bytes; a closing NUL.
  Testing::DropURIList(*list, "file://localhost" + mp3 + "\nfile://LOCALHOST" + latin1 + "\n" + String(1, '\0'));
  EXPECT_EQ((std::vector<String>{"Die Ärzte - Männer sind Schweine", "Die Ärzte - Männer sind Schweine",
                                 "Håkon Ørsted - Ça va, ça vient"}),
            Rows());

  // A NUL spelled in an address names no file, not the one before it (an MP3 file named .txt
  // here); the rest of the drop is taken.
  const String txt = Support::CopyFixture("tagged.mp3", Dir(), "x.txt");
  Testing::DropURIList(*list, "file://" + txt + "%00.mp3\r\nfile://" + latin1 + "\r\n");
  EXPECT_EQ(4u, w->Items().size());
  EXPECT_EQ("Håkon Ørsted - Ça va, ça vient", Rows().back());
}

TEST_F(PlaylistTest, BadFilesAreSkippedOrTakenEmptyAndTheRestOfTheDropIsTaken) {
  SetOptions({.numbers = true});
  namespace fs = std::filesystem;
  fs::create_directories(Dir() + "/Album.mp3");
  fs::create_directories(Dir() + "/Album");
  Support::WriteFile(Dir() + "/text.ogg", "not a vorbis stream\n");
  Support::WriteFile(Dir() + "/text.m4a", "not an mp4 file\n");
  Support::WriteFile(Dir() + "/empty.wav", "");
  // Downloads cut short 12 bytes behind an ID3v2 tag with text: the tag is all that is left.
  const String tag = String("ID3\x04\0\0\0\0\0\x0e", 10) + String("TPE1\0\0\0\x04\0\0\x03" "Art", 14);
  const String wav = Support::ReadFile(Support::Fixture("tagless.wav"));
  const String m4a = Support::ReadFile(Support::Fixture("tagged.m4a"));
  Support::WriteFile(Dir() + "/cut.wav", tag + wav.substr(0, 12));
  Support::WriteFile(Dir() + "/cut.m4a", tag + m4a.substr(0, 12));
  const std::vector<String> paths = {
      Support::Fixture("tagless.mp3"),
      Dir() + "/Album.mp3",                 // a folder
      Support::Fixture("empty.mp3"),        // no bytes
      Dir() + "/gone.mp3",                  // vanished before the drop was taken
      Support::Fixture("not-audio.mp3"),    // text named .mp3
      Dir() + "/text.ogg",                  // TagLib cannot open it
      Support::Fixture("truncated.mp3"),
      Dir() + "/Album",
      Dir() + "/text.m4a",
      Support::Fixture("truncated-tag.mp3"),
      Dir() + "/empty.wav",
      Dir() + "/cut.wav",
      Dir() + "/cut.m4a",
      Support::Fixture("tagless.wav"),
      Support::Fixture("tagged.aif"),
  };
  const int64 resets = Testing::ListModelResets(*list);
  Testing::DropFiles(*list, paths);

  // Files with neither tag text nor audio (empty, text named .mp3) are skipped, and so are WAV
  // and M4A files cut short behind their tag; tagless audio is taken with empty texts, cut MP3
  // files with what their tags still hold.
  EXPECT_EQ((std::vector<String>{"|", "Die Ärzte|Männer sind Schweine", "Die Ärzte|", "|", "Finn Oaks|Copper Sky"}),
            ItemTexts());
  EXPECT_EQ(resets + 1, Testing::ListModelResets(*list));
  EXPECT_EQ("1.  - ", list->Cell(0, 0)) << "a file without tags shows two empty parts";
  EXPECT_EQ("5. Finn Oaks - Copper Sky", list->Cell(4, 0));
  EXPECT_TRUE(Support::Seen().messages.empty());
}

TEST_F(PlaylistTest, ADropThatDoesNotStartWithAFileTakesNothingButRebuilds) {
  SetOptions({});
  Testing::DropFiles(*list, {Support::Fixture("tagged.mp3")});
  int64 resets = Testing::ListModelResets(*list);

  // An address that is not a file first: later files are not taken either.
  Testing::DropURIs(*list, {"https://example.org/a.mp3", "file://" + Support::Fixture("tagged.ogg")});
  EXPECT_EQ(1u, w->Items().size());
  EXPECT_EQ(resets + 1, Testing::ListModelResets(*list));

  // A drag without files (text, web links only) is refused by the list: no drop, no rebuild,
  // and the selection stays.
  list->SetSelected(0, true);
  resets = Testing::ListModelResets(*list);
  Testing::DropText(*list, "Ann - Rain");
  Testing::DropURIs(*list, {"http://example.org/song.mp3", "mailto:someone@example.org"});
  Testing::ProcessEvents();
  EXPECT_EQ(1u, w->Items().size());
  EXPECT_EQ(resets, Testing::ListModelResets(*list));
  EXPECT_EQ((std::vector<String>{"Die Ärzte - Männer sind Schweine"}), Rows());
  EXPECT_TRUE(list->Selected(0));
}

TEST_F(PlaylistTest, LaterDropsAppendAfterEveryEarlierItem) {
  SetOptions({.numbers = true});
  Testing::DropFiles(*list, {Support::Fixture("tagged.mp3"), Support::Fixture("tagged.ogg")});
  list->SetSelected(0, true);
  Testing::PressKey(*list, "Backspace");
  ASSERT_TRUE(w->Items()[0]->Deleted);

  Testing::DropFiles(*list, {Support::Fixture("tagged.mp3"), Support::Fixture("tagged.mp3")});
  ASSERT_EQ(4u, w->Items().size());
  EXPECT_TRUE(w->Items()[0]->Deleted) << "earlier flags stay";
  EXPECT_EQ((std::vector<String>{"1. Håkon Ørsted - Ça va, ça vient", "2. Die Ärzte - Männer sind Schweine",
                                 "3. Die Ärzte - Männer sind Schweine"}),
            Rows()) << "the same file twice is two items";
  EXPECT_EQ((std::vector<int64>{1, 2, 3}), Tags());
}

}  // namespace
}  // namespace playlist_test
