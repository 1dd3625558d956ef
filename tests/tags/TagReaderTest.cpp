// The tag reader over the committed fixture files (see tests/fixtures/README.md).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "platform/TagReader.h"
#include "support/Support.h"

namespace {

struct Expected {
  const char* file;
  bool valid;
  const char* artist;
  const char* title;
};

void PrintTo(const Expected& e, std::ostream* os) { *os << e.file; }

// Opens the file; a tag object must come exactly with validity, and nothing may be thrown.
void ExpectTags(const String& path, const Expected& e) {
  bool valid = false;
  std::shared_ptr<TagLibTag> tags;
  ASSERT_NO_THROW({
    TagLibFileRef ref{FolderItem(path)};
    valid = ref.IsValid();
    tags = ref.tags();
  }) << path;
  ASSERT_EQ(valid, e.valid) << path;
  ASSERT_EQ(tags != nullptr, valid) << path;
  if (!tags) return;
  EXPECT_EQ(tags->Artist, e.artist) << path;
  EXPECT_EQ(tags->Title, e.title) << path;
}

class FixtureTags : public ::testing::TestWithParam<Expected> {};

String CaseName(const ::testing::TestParamInfo<Expected>& info) {
  String name = info.param.file;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

TEST_P(FixtureTags, ReadsArtistAndTitle) {
  ExpectTags(Support::Fixture(GetParam().file), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, FixtureTags,
    ::testing::Values(
        Expected{"tagged.mp3", true, "Die Ärzte", "Männer sind Schweine"},  // ID3v2.4, UTF-8
        Expected{"tagged.mp4", true, "Ann Carver", "Rain on Glass"},
        Expected{"tagged.m4a", true, "Bo Lindqvist", "Harbour Lights"},
        Expected{"tagged.aif", true, "Finn Oaks", "Copper Sky"},            // ID3 chunk, v2.4
        Expected{"tagged.aiff", true, "Greta Holm", "Winter Light"},        // ID3 chunk, v2.3
        Expected{"tagged.aifc", true, "Greta Holm", "Winter Light"},        // AIFF-C, ID3 chunk
        Expected{"tagged.ogg", true, "Håkon Ørsted", "Ça va, ça vient"},
        // WAV: the ID3 chunk alone, the INFO list alone, and both (ID3 artist, INFO title).
        Expected{"id3.wav", true, "Cleo Marsh", "Paper Moon"},
        Expected{"info.wav", true, "Dario Pell", "Slow Tide"},
        Expected{"both.wav", true, "Eda Quill", "Night Ferry"},
        // Valid audio without any tag: an object with empty texts.
        Expected{"tagless.mp3", true, "", ""},
        Expected{"tagless.wav", true, "", ""}),
    CaseName);

// Tags as other people's tools write them: a RIFF INFO list in the Windows code page, several
// values of one field, a Vorbis field with a stray byte that is not UTF-8 (kept, the byte marked),
// an AIFF file with only its own NAME and AUTH text chunks, a WAV file named .ogg (Ogg Vorbis
// inside RIFF, the title in the INFO list) as a game's data ships one, FLAC in Ogg and a bare
// FLAC stream named .ogg.
INSTANTIATE_TEST_SUITE_P(
    RealWorld, FixtureTags,
    ::testing::Values(Expected{"info-1252.wav", true, "Björk Guðmundsdóttir", "Café – Live €"},
                      Expected{"multi.mp3", true, "Ann Carver / Bo Lindqvist", "Intro / Rain on Glass"},
                      Expected{"multi.ogg", true, "Ann Carver / Bo Lindqvist", "Rain on Glass"},
                      Expected{"damaged.ogg", true, "Caf\uFFFD Tacvba", "Eres"},
                      Expected{"text.aiff", true, "José Ruiz", "Tide Pool"},
                      Expected{"riff-vorbis.ogg", true, "Kai Brenner", "Harbour Bells"},
                      Expected{"ogg-flac.ogg", true, "Marta Solé", "Vent del nord"},
                      Expected{"flac-stream.ogg", true, "Lena Vik", "Nordlys – Live"}),
    CaseName);

// Broken files must neither crash nor throw. A file with no tag text and no audio stream is not
// audio at all; the cut files keep what their surviving tag bytes hold.
INSTANTIATE_TEST_SUITE_P(
    Broken, FixtureTags,
    ::testing::Values(Expected{"empty.mp3", false, "", ""},
                      Expected{"not-audio.mp3", false, "", ""},
                      Expected{"truncated.mp3", true, "Die Ärzte", "Männer sind Schweine"},
                      Expected{"truncated-tag.mp3", true, "Die Ärzte", ""}),
    CaseName);

TEST(TagReader, NothingReadableIsInvalid) {
  const String dir = Support::TempDir();
  Support::WriteFile(dir + "/folder.mp3/inside.txt", "x");
  // Opening a pipe for reading would wait for a writer forever.
  ASSERT_EQ(mkfifo((dir + "/pipe.mp3").c_str(), 0600), 0);
  // A path with a NUL names no file, not the one before the NUL (an audio file here).
  Support::CopyFixture("tagged.mp3", dir, "x.txt");
  const String nul = dir + "/x.txt" + String(1, '\0') + ".mp3";
  for (const String& path :
       {dir + "/missing.mp3", dir, dir + "/folder.mp3", dir + "/pipe.mp3", String(), nul}) {
    ExpectTags(path, Expected{"", false, "", ""});
  }
}

// Bytes this process has read so far, through any file.
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  String key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

// A file of `size` bytes: `start`, then zeros (sparse, so it costs no disk), as a pre-allocated or
// broken download leaves it.
String LargeFile(const String& name, const String& start, std::uintmax_t size) {
  const String path = Support::TempDir() + "/large/" + name;
  Support::WriteFile(path, start);
  std::filesystem::resize_file(path, size);
  return path;
}

TEST(TagReader, LargeFilesAreJudgedByTheirFirstBytes) {
  constexpr std::uintmax_t kSize = 64u << 20;
  // The first MiB is searched, once: a second search of the same bytes reads past this.
  constexpr long long kAtMost = 3 << 19;
  const String tagged = Support::ReadFile(Support::Fixture("tagged.mp3"));
  const String tagless = Support::ReadFile(Support::Fixture("tagless.mp3"));
  const String emptyId3("ID3\x04\0\0\0\0\0\0", 10);  // a tag with no frames, then nothing
  const String textId3 = String("ID3\x04\0\0\0\0\0\x0e", 10) + String("TPE1\0\0\0\x04\0\0\x03" "Art", 14);
  const struct {
    String file;
    String start;
    Expected expected;
  } cases[] = {
      {"zeros.mp3", "", {"", false, "", ""}},
      {"empty-tag.mp3", emptyId3, {"", false, "", ""}},
      {"zeros.ogg", "", {"", false, "", ""}},
      {"zeros.m4a", "", {"", false, "", ""}},
      {"zeros.wav", "", {"", false, "", ""}},
      {"zeros.aiff", "", {"", false, "", ""}},
      // The first bytes name a container, and nothing of it follows.
      {"riff.ogg", String("RIFF\xff\xff\xff\x7fWAVE", 12), {"", false, "", ""}},
      {"form.mp3", String("FORM\x7f\xff\xff\xff" "AIFC", 12), {"", false, "", ""}},
      {"ftyp.wav", String("\0\0\0\x18" "ftypM4A ", 12), {"", false, "", ""}},
      {"oggs.mp3", "OggS", {"", false, "", ""}},
      // A tag with text, a mark behind it, and nothing more: no audio, and searched once.
      {"oggs-behind-tag.wav", textId3 + "OggS", {"", false, "", ""}},
      {"oggs-behind-tag.mp3", textId3 + "OggS", {"", true, "Art", ""}},
      {"oggs-behind-empty-tag.mp3", emptyId3 + "OggS", {"", false, "", ""}},
      // Found near the end of the searched bytes, the frame is not looked for again.
      {"oggs-late-frame.wav", emptyId3 + "OggS" + String((1u << 20) - (4u << 10), '\0') + tagless,
       {"", true, "", ""}},
      {"ftyp-behind-tag.m4a", textId3 + String("\0\0\0\x18" "ftypM4A ", 12), {"", false, "", ""}},
      // A tag whose size runs past its end, into an AIFF file: neither is audio.
      {"aiff-behind-long-tag.mp3", String("ID3\x03\0\0\0\0\x20\0", 10) + String("FORM\x7f\xff\xff\xff" "AIFF", 12),
       {"", false, "", ""}},
      // Audio whose end never arrived is still audio.
      {"tagged.mp3", tagged, {"", true, "Die Ärzte", "Männer sind Schweine"}},
      {"tagless.mp3", tagless, {"", true, "", ""}},
  };
  for (const auto& c : cases) {
    const String path = LargeFile(c.file, c.start, kSize);
    const long long before = BytesRead();
    ExpectTags(path, c.expected);
    EXPECT_LT(BytesRead() - before, kAtMost) << c.file << " was searched too far";
  }
}

// Audio is looked for in the first MiB: behind blanks of a little less it is found, behind a
// little more it is not. The search reads in blocks, so "a little" leaves a block's room.
TEST(TagReader, AudioIsSearchedForInTheFirstMiB) {
  constexpr size_t kInside = (1u << 20) - (4u << 10), kOutside = (1u << 20) + (32u << 10);
  const String mp3 = Support::ReadFile(Support::Fixture("tagless.mp3"));
  const String ogg = Support::ReadFile(Support::Fixture("tagless.ogg"));
  const String emptyId3("ID3\x04\0\0\0\0\0\0", 10);
  // A tag with text and a mark behind it: its text counts only where the audio is found.
  const String textId3 = String("ID3\x04\0\0\0\0\0\x0e", 10) + String("TPE1\0\0\0\x04\0\0\x03" "Art", 14);
  const struct {
    String content;
    Expected expected;
  } cases[] = {
      // An MP3 by its name, searched from the start.
      {String(kInside, '\0') + mp3, {"blanks-in.mp3", true, "", ""}},
      {String(kOutside, '\0') + mp3, {"blanks-out.mp3", false, "", ""}},
      // An MP3 by its tag, searched from the tag's end.
      {emptyId3 + String(kInside, '\0') + mp3, {"tag-blanks-in.mp3", true, "", ""}},
      {emptyId3 + String(kOutside, '\0') + mp3, {"tag-blanks-out.mp3", false, "", ""}},
      {textId3 + "OggS" + String(kInside, '\0') + mp3, {"tag-mark-blanks-in.wav", true, "Art", ""}},
      {textId3 + "OggS" + String(kOutside, '\0') + mp3, {"tag-mark-blanks-out.wav", false, "", ""}},
      // An Ogg file by its name: its first page.
      {String(kInside, '\0') + ogg, {"blanks-in.ogg", true, "", ""}},
      {String(kOutside, '\0') + ogg, {"blanks-out.ogg", false, "", ""}},
  };
  const String dir = Support::TempDir();
  for (const auto& c : cases) {
    const String path = dir + "/" + c.expected.file;
    Support::WriteFile(path, c.content);
    ExpectTags(path, c.expected);
  }
}

TEST(TagReader, NamesTheFileTypeByAnyCaseAndAnyCharacters) {
  const String dir = Support::TempDir();
  const Expected cases[] = {
      {"Die Ärzte – Männer.mp3", true, "Die Ärzte", "Männer sind Schweine"},
      {"UPPER.M4A", true, "Bo Lindqvist", "Harbour Lights"},
      {"Mixed.Wav", true, "Eda Quill", "Night Ferry"},
      {"a.b.OGG", true, "Håkon Ørsted", "Ça va, ça vient"},
  };
  const char* sources[] = {"tagged.mp3", "tagged.m4a", "both.wav", "tagged.ogg"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    ExpectTags(Support::CopyFixture(sources[i], dir + "/dir.with.dots", cases[i].file), cases[i]);
  }
}

// The first bytes tell what a file is; its name decides only when they name no container.
TEST(TagReader, ReadsAFileByWhatItIsNotByItsName) {
  const String dir = Support::TempDir();
  const struct {
    const char* source;
    Expected named;
  } cases[] = {
      {"info.wav", {"wav.mp3", true, "Dario Pell", "Slow Tide"}},
      {"tagless.wav", {"tagless-wav.mp3", true, "", ""}},
      {"tagged.mp3", {"mp3.wav", true, "Die Ärzte", "Männer sind Schweine"}},
      {"tagless.mp3", {"frames.ogg", true, "", ""}},  // a frame sync at the start, no tag
      {"tagged.aiff", {"aiff.m4a", true, "Greta Holm", "Winter Light"}},
      {"tagged.aifc", {"aifc.mp3", true, "Greta Holm", "Winter Light"}},
      {"tagged.ogg", {"ogg.mp3", true, "Håkon Ørsted", "Ça va, ça vient"}},
      {"tagged.mp4", {"mp4.ogg", true, "Ann Carver", "Rain on Glass"}},
      {"tagged.m4a", {"m4a.wav", true, "Bo Lindqvist", "Harbour Lights"}},
      {"riff-vorbis.ogg", {"riff-vorbis.mp3", true, "Kai Brenner", "Harbour Bells"}},
      {"flac-stream.ogg", {"flac.mp3", true, "Lena Vik", "Nordlys – Live"}},
  };
  for (const auto& c : cases) ExpectTags(Support::CopyFixture(c.source, dir, c.named.file), c.named);
}

// An ID3v2.4 tag: artist and title frames (none for an empty text), `padding` zero bytes and,
// when asked, the footer that repeats the header.
String ID3v2Tag(const String& artist, const String& title, size_t padding, bool footer = false) {
  const auto syncsafe = [](size_t n) {
    String s(4, '\0');
    for (int i = 3; i >= 0; --i, n >>= 7) s[static_cast<size_t>(i)] = static_cast<char>(n & 0x7F);
    return s;
  };
  const auto frame = [&](const char* id, const String& text) {
    if (text.empty()) return String();
    const String body = "\x03" + text;  // UTF-8
    return id + syncsafe(body.size()) + String(2, '\0') + body;
  };
  const String frames = frame("TPE1", artist) + frame("TIT2", title) + String(padding, '\0');
  const String flagsAndSize = String(1, footer ? '\x10' : '\0') + syncsafe(frames.size());
  return String("ID3\x04\0", 5) + flagsAndSize + frames + (footer ? String("3DI\x04\0", 5) + flagsAndSize : "");
}

// Some taggers and rippers put an ID3v2 tag in front of any container. The container behind it
// is read by its own reader, whose tags win over the ID3 text field by field, whatever the name
// says; a mark behind the tag with no such audio after it is an MP3 file's where an MPEG frame
// follows, and a file cut short otherwise; bytes at the start that mislead are read as the name
// says.
TEST(TagReader, ReadsTheContainerBehindAnID3v2Tag) {
  const String dir = Support::TempDir() + "/front";
  const String bare = ID3v2Tag("", "", 256);
  const String text = ID3v2Tag("Front Artist", "Front Title", 64);
  const String footer = ID3v2Tag("Front Artist", "Front Title", 0, true);
  const String pastTheEnd("ID3\x04\0\0\x7f\x7f\x7f\x7f", 10);  // a size larger than the file
  // Other containers' marks, as the first bytes of an MP3 file's audio behind its tag.
  const String riff("RIFF\x24\0\0\0WAVE", 12);
  const String form("FORM\0\0\0\x20" "AIFF", 12);
  const String ftyp("\0\0\0\x18" "ftypM4A ", 12);
  // A FLAC stream of its stream info alone (44.1 kHz, mono, 16 bits), no comment of its own.
  const String bareFlac = String("fLaC\x80\0\0\x22\x10\0\x10\0\0\0\0\0\0\0\x0a\xc4\x40\xf0\0\0\0\0", 26) +
                          String(16, '\0');
  constexpr size_t kWhole = String::npos, kHalf = 0;
  const struct {
    String prefix;
    const char* source;
    Expected named;
    size_t kept = kWhole;  // how much of the source follows the prefix (kHalf: its first half)
  } cases[] = {
      {bare, "tagged.ogg", {"vorbis.ogg", true, "Håkon Ørsted", "Ça va, ça vient"}},
      {text, "tagged.ogg", {"vorbis-text.ogg", true, "Håkon Ørsted", "Ça va, ça vient"}},
      {bare, "ogg-flac.ogg", {"ogg-flac.ogg", true, "Marta Solé", "Vent del nord"}},
      {text, "ogg-flac.ogg", {"ogg-flac-text.ogg", true, "Marta Solé", "Vent del nord"}},
      {bare, "flac-stream.ogg", {"flac.ogg", true, "Lena Vik", "Nordlys – Live"}},
      {text, "flac-stream.ogg", {"flac-text.ogg", true, "Lena Vik", "Nordlys – Live"}},
      {text, "info.wav", {"wav-text.wav", true, "Dario Pell", "Slow Tide"}},
      {text, "tagged.aifc", {"aifc-text.aiff", true, "Greta Holm", "Winter Light"}},
      {text, "tagged.m4a", {"m4a-text.m4a", true, "Bo Lindqvist", "Harbour Lights"}},
      // A container without tags of its own, or with one field: the tag in front gives the rest.
      {text, "tagless.wav", {"wav-untagged.wav", true, "Front Artist", "Front Title"}},
      {text, "tagless.aiff", {"aiff-untagged.aiff", true, "Front Artist", "Front Title"}},
      {text, "tagless.ogg", {"vorbis-untagged.ogg", true, "Front Artist", "Front Title"}},
      {text, "tagless.opus", {"opus-untagged.ogg", true, "Front Artist", "Front Title"}},
      {footer, "tagless.opus", {"opus-footer.mp3", true, "Front Artist", "Front Title"}},
      {text, "title-only.ogg", {"vorbis-title.ogg", true, "Front Artist", "Own Title"}},
      {text, "artist-only.aiff", {"aiff-artist.aif", true, "Own Artist", "Front Title"}},
      {ID3v2Tag("", "Front Title", 0), "tagless.wav", {"wav-front-title.wav", true, "", "Front Title"}},
      {text + bareFlac, "empty.mp3" /* nothing more */, {"flac-untagged.ogg", true, "Front Artist", "Front Title"}},
      // A mark behind the tag, and an MP3 file's audio after it: read as MP3 whatever the name.
      {text + "OggS", "tagless.mp3", {"oggs-mp3.wav", true, "Front Artist", "Front Title"}},
      {text + riff, "tagless.mp3", {"riff-mp3.aif", true, "Front Artist", "Front Title"}},
      {text + "fLaC", "tagless.mp3", {"flac-mp3.aiff", true, "Front Artist", "Front Title"}},
      {text + form, "tagless.mp3", {"form-mp3.wav", true, "Front Artist", "Front Title"}},
      {text + ftyp, "tagless.mp3", {"ftyp-mp3.aiff", true, "Front Artist", "Front Title"}},
      {bare + riff, "tagless.mp3", {"riff-mp3.wav", true, "", ""}},
      {bare + "OggS", "not-audio.mp3", {"oggs-text.wav", false, "", ""}},
      // A download cut short 12 bytes behind the tag: a mark, and nothing of any audio after it.
      // The tag's text alone makes no WAV, AIFF, Ogg, FLAC or MP4 file an MP3 one.
      {text, "tagless.wav", {"wav-cut.wav", false, "", ""}, 12},
      {text, "info.wav", {"wav-info-cut.wav", false, "", ""}, 12},
      {text, "tagged.aiff", {"aiff-cut.aiff", false, "", ""}, 12},
      {text, "tagged.aifc", {"aifc-cut.aif", false, "", ""}, 12},
      {text, "tagged.ogg", {"vorbis-cut.ogg", false, "", ""}, 12},
      {text, "tagless.opus", {"opus-cut.ogg", false, "", ""}, 12},
      {text, "ogg-flac.ogg", {"ogg-flac-cut.ogg", false, "", ""}, 12},
      {text, "flac-stream.ogg", {"flac-cut.ogg", false, "", ""}, 12},
      {text, "tagged.m4a", {"m4a-cut.m4a", false, "", ""}, 12},
      {text, "tagged.mp4", {"mp4-cut.mp4", false, "", ""}, 12},
      {footer, "tagged.m4a", {"m4a-footer-cut.m4a", false, "", ""}, 12},
      {text, "tagged.m4a", {"m4a-half.m4a", false, "", ""}, kHalf},  // its index was at the end
      {text, "tagless.wav", {"wav-cut-named-m4a.m4a", false, "", ""}, 12},
      // Named .mp3, it is an MP3 file cut short behind its tag, which keeps its text.
      {text, "tagless.wav", {"wav-cut.mp3", true, "Front Artist", "Front Title"}, 12},
      {text, "tagged.ogg", {"vorbis-cut.mp3", true, "Front Artist", "Front Title"}, 12},
      {bare, "tagless.wav", {"wav-cut-bare.mp3", false, "", ""}, 12},
      // The content decides, the footer counted: no name to fall back on.
      {footer, "tagged.ogg", {"vorbis-footer.mp3", true, "Håkon Ørsted", "Ça va, ça vient"}},
      {bare, "info.wav", {"wav.mp3", true, "Dario Pell", "Slow Tide"}},
      // Misleading first bytes, and behind them what the name says.
      {pastTheEnd, "tagged.ogg", {"huge-tag.ogg", true, "Håkon Ørsted", "Ça va, ça vient"}},
      {"OggS", "tagged.mp3", {"oggs.mp3", true, "Die Ärzte", "Männer sind Schweine"}},
      {String("RIFF\x10\0\0\0WAVE", 12), "tagged.ogg", {"riff.ogg", true, "Håkon Ørsted", "Ça va, ça vient"}},
  };
  for (const auto& c : cases) {
    const String path = dir + "/" + c.named.file;
    const String source = Support::ReadFile(Support::Fixture(c.source));
    Support::WriteFile(path, c.prefix + source.substr(0, c.kept == kHalf ? source.size() / 2 : c.kept));
    ExpectTags(path, c.named);
  }
}

size_t OpenDescriptors() {
  const std::filesystem::directory_iterator fds("/proc/self/fd");
  return static_cast<size_t>(std::distance(begin(fds), end(fds)));
}

// A drop of many files must not run out of descriptors: every way out of a read closes the file,
// whether it was read, judged not audio, or cut short.
TEST(TagReader, ClosesEveryFileItOpens) {
  const String dir = Support::TempDir() + "/closed";
  std::filesystem::create_directories(dir);
  std::vector<String> paths;
  for (const auto& entry : std::filesystem::directory_iterator(Support::Fixture(""))) {
    const String name = entry.path().filename().string();
    const String bytes = Support::ReadFile(entry.path().string());
    paths.push_back(entry.path().string());
    for (size_t cut : {size_t{0}, size_t{12}, bytes.size() / 2}) {
      const String path = dir + "/" + std::to_string(cut) + "-" + name;
      Support::WriteFile(path, bytes.substr(0, cut));
      paths.push_back(path);
    }
  }
  const size_t before = OpenDescriptors();
  for (const String& path : paths) TagLibFileRef{FolderItem(path)};
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(TagReader, LeavesTheFileUnchanged) {
  const String path = Support::CopyFixture("both.wav", Support::TempDir());
  const String before = Support::ReadFile(path);
  { TagLibFileRef ref{FolderItem(path)}; ASSERT_TRUE(ref.IsValid()); }
  EXPECT_EQ(Support::ReadFile(path), before);
}

TEST(NameExtension, TextAfterTheLastDotOfTheName) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.MP3", "MP3"},         {"a.b.aiff", "aiff"},     {"noext", ""},
      {".hidden", ""},          {"x.", ""},               {"Die Ärzte.m4a", "m4a"},
      {".config.ogg", "ogg"},
  };
  for (const auto& [name, ext] : cases) {
    EXPECT_EQ(NameExtension(FolderItem(String("/music/") + name)), ext) << name;
  }
  // Dots in the folders do not count.
  EXPECT_EQ(NameExtension(FolderItem("/music/dir.with.dots/noext")), "");
}

}  // namespace
