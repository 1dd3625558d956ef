// A picture file costs what its pixels cost: only the formats of web banners are read, and what
// makes no pixel of the first picture (text, comments, further frames, scans, deflate blocks) is
// neither inflated nor kept, nor given to a decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/testing/Testing.h"
#include "support/PictureBytes.h"
#include "support/Support.h"

using namespace Support;

namespace {

// What a file opens as: its width and the colour of its top left pixel, or no picture.
struct Shown {
  int width;
  Color pixel;
  bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << "{width " << s.width << ", pixel " << std::hex << s.pixel << std::dec << "}";
}
const std::optional<Shown> kNone;

// Shown, whatever its pixels (they are compared with Qt's own decoding all the same).
const std::optional<Shown> kAsQt = Shown{-1, 0};

struct Opened {
  std::shared_ptr<Picture> picture;
  std::optional<Shown> shown;
  int64 bytesGiven;  // to Qt's decoders
};

Opened Open(const String& bytes) {
  const String path = TempDir() + "/picture";
  WriteFile(path, bytes);
  const int64 before = Testing::PictureBytesDecoded();
  Opened o{Picture::Open(FolderItem(path)), {}, 0};
  o.bytesGiven = Testing::PictureBytesDecoded() - before;
  if (o.picture) o.shown = Shown{o.picture->Width(), o.picture->PixelAt(0, 0)};
  return o;
}

struct Case {
  const char* name;
  String bytes;
  std::optional<Shown> shown;
  int64 maxGiven = -1;  // the most bytes that reach a decoder; -1: not looked at
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
String CaseName(const ::testing::TestParamInfo<Case>& c) { return c.param.name; }

// A picture that is shown has the very pixels that Qt alone makes of the same file.
void Check(const Case& c) {
  const Opened o = Open(c.bytes);
  if (c.shown == kAsQt) {
    EXPECT_TRUE(o.shown.has_value());
  } else {
    EXPECT_EQ(c.shown, o.shown);
  }
  if (c.maxGiven >= 0) {
    EXPECT_LE(o.bytesGiven, c.maxGiven) << "bytes given to a decoder";
  }
  if (o.picture && c.shown) {
    const auto qt = Testing::PictureAsQtDecodes(c.bytes);
    ASSERT_NE(nullptr, qt) << "Qt alone shows nothing";
    EXPECT_EQ(qt->Height(), o.picture->Height());
    EXPECT_EQ(qt->Width(), o.picture->Width());
    EXPECT_TRUE(Testing::PixelsOf(*qt) == Testing::PixelsOf(*o.picture)) << "pixels differ from Qt's own";
  }
}

// The rows of a w x h picture of one colour, interlaced: each of the seven passes' rows.
String InterlacedRows(int w, int h, Color color) {
  static constexpr int x0[7] = {0, 4, 0, 2, 0, 1, 0}, dx[7] = {8, 8, 4, 4, 2, 2, 1};
  static constexpr int y0[7] = {0, 0, 4, 0, 2, 0, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
  String raw;
  for (int p = 0; p < 7; ++p) {
    const int pw = (w - x0[p] + dx[p] - 1) / dx[p], ph = (h - y0[p] + dy[p] - 1) / dy[p];
    if (pw > 0 && ph > 0) raw += SolidRows(pw, ph, color);
  }
  return raw;
}

String GreyRows(int w, int h, char level) {
  String raw;
  for (int y = 0; y < h; ++y) raw += '\0' + String(static_cast<size_t>(w), level);
  return raw;
}

// A BMP of one red pixel.
String RedBMP() {
  String b = "BM";
  auto le32 = [&b](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  le32(58), le32(0), le32(54);                       // file size, reserved, pixels' offset
  le32(40), le32(1), le32(1), le32(1 | (24 << 16));  // header size, width, height, planes and bits
  for (int i = 0; i < 6; ++i) le32(i == 1 ? 4 : 0);  // compression, image size, resolution, colours
  return b + String("\0\0\xFF\0", 4);
}

const std::vector<Color> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0x336699};
const String kOnePixelRow = String("\0\x11\x22\x33", 4);  // one pixel, 8-bit RGB, after its filter byte

// A number from 0 to n - 1 that looks random, the same for the same pixel and channel.
unsigned Hash(int x, int y, int c, unsigned n) {
  std::uint32_t v = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                    static_cast<std::uint32_t>(c) * 83492791u;
  v ^= v >> 13, v *= 0x5bd1e995u, v ^= v >> 15;
  return v % n;
}
unsigned Noise(int x, int y, int c) { return Hash(x, y, c, 256); }
// Smooth, with a little noise, as a photograph is: zlib gives many of its rows codes of their own.
unsigned Photo(int x, int y, int c) {
  return static_cast<unsigned>(128 + 100 * std::sin(x / 7.0 + c) * std::cos(y / 11.0)) + Hash(x, y, c, 5);
}

// An 8-bit PNG (RGB, or RGBA with `channels` 4) of the given samples, its rows deflated by
// `zlib` (given the rows and the length of one).
template <class Zlib>
String PNGOf(int w, int h, int channels, unsigned (*sample)(int, int, int), Zlib zlib) {
  const String raw = PackedRows(w, h, 8, channels, false, sample);
  return PNG(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 8, channels == 4 ? 6 : 2, 0,
             zlib(raw, static_cast<size_t>(1 + w * channels)));
}
String PerRow(const String& raw, size_t row) { return StoredZlibInPieces(raw, row); }
String SyncPerRow(const String& raw, size_t row) { return Deflated(raw, 6, 8, Flush::Sync, row); }
String FullPerRow(const String& raw, size_t row) { return Deflated(raw, 6, 8, Flush::Full, row); }

// A w x h PNG of `depth`-bit palette indices (colour type 3) or grey levels (0), every level in
// turn, deflated by zlib. Rows of an odd width end inside a byte.
String LowBitPNG(int w, int h, int depth, int colourType, bool interlaced = false) {
  const String raw = PackedRows(w, h, depth, 1, interlaced, [depth](int x, int y, int) {
    return static_cast<unsigned>(x * 3 + y * 5 + x / 3) % (1u << depth);
  });
  String palette;
  for (int i = 0; colourType == 3 && i < (1 << depth); ++i)
    palette += {static_cast<char>(i * 37), static_cast<char>(255 - i * 16), static_cast<char>(i * 91)};
  return PNG(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), depth, colourType, interlaced ? 1 : 0,
             Deflated(raw, 9, 8), colourType == 3 ? PNGChunk("PLTE", palette) : "");
}

// A GIF of 17 x 9 pixels of six colours.
const std::vector<Color> kSixColours = {0xFF0000, 0x00FF00, 0x0000FF, 0x336699, 0xFFFFFF, 0x000000};
const std::vector<int> kSixColourPixels = [] {
  std::vector<int> indices;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x) indices.push_back((x * x + y * 3 + 2) % 6);
  return indices;
}();

class FormatTest : public ::testing::TestWithParam<Case> {};
class NoPixelTest : public ::testing::TestWithParam<Case> {};

}  // namespace

// PNG, JPEG and GIF are read, each with what it needs to be drawn (palette, transparency) and up
// to the pixel bound, which each format's header tells; other formats are refused by their first
// bytes, before any decoder sees them.
TEST_P(FormatTest, OnlyTheFormatsOfWebBannersAreRead) { Check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Pictures, FormatTest,
    ::testing::Values(
        Case{"PNG", SolidPNG(3, 2, 0x336699), Shown{3, 0x336699}},
        // Index 0 is red, but transparent by tRNS: nothing shows of it.
        Case{"PNGPaletteAndTransparency",
             PNG(2, 1, 8, 3, 0, StoredZlib(String("\0\0\1", 3)),
                 PNGChunk("PLTE", String("\xFF\0\0\0\xFF\0", 6)) + PNGChunk("tRNS", String(1, '\0'))),
             Shown{2, 0x000000}},
        Case{"PNGInterlaced", PNG(9, 9, 8, 2, 1, StoredZlib(InterlacedRows(9, 9, 0x445566))), Shown{9, 0x445566}},
        // Rows of fewer than 8 bits a pixel, 13 pixels wide: each ends inside a byte.
        Case{"PNGPalette1BitOddWidth", LowBitPNG(13, 7, 1, 3), kAsQt},
        Case{"PNGPalette2BitOddWidth", LowBitPNG(13, 7, 2, 3), kAsQt},
        Case{"PNGPalette4BitOddWidth", LowBitPNG(13, 7, 4, 3), kAsQt},
        Case{"PNGGrey1BitOddWidth", LowBitPNG(13, 7, 1, 0), kAsQt},
        Case{"PNGGrey2BitOddWidth", LowBitPNG(13, 7, 2, 0), kAsQt},
        Case{"PNGGrey4BitOddWidth", LowBitPNG(13, 7, 4, 0), kAsQt},
        Case{"PNGGrey2BitOddWidthInterlaced", LowBitPNG(13, 11, 2, 0, true), kAsQt},
        Case{"JPEG", GreyJPEG(40, 24, 0x91), Shown{40, 0x919191}},
        Case{"JPEGProgressive", GreyJPEG(40, 24, 0x91, 10), Shown{40, 0x919191}},
        // As libjpeg writes them: a noisy picture, whose scan holds 0xFF bytes (each followed by a
        // stuffed 0); one with a restart marker after each of its 17 rows of MCUs (34 rows of
        // blocks); CMYK, kept as such or written as YCCK, which only the Adobe segment tells.
        Case{"JPEGNoisy", NoisyJPEG(64, 48, 90), kAsQt},
        Case{"JPEGRestartMarkers", NoisyJPEG(48, 272, 85, JpegColours::Rgb, 1), kAsQt},
        Case{"JPEGCmyk", NoisyJPEG(40, 32, 90, JpegColours::Cmyk), kAsQt},
        Case{"JPEGCmykAsYcck", NoisyJPEG(40, 32, 90, JpegColours::Ycck), kAsQt},
        Case{"GIF", GIF(5, 3, kPalette, {0}), Shown{5, 0xFF0000}},
        Case{"GIFTransparent", GIF(5, 3, kPalette, {0}, 0, "", 0), Shown{5, 0x000000}},
        Case{"GIFLocalTableOnly", IndexedGIF(17, 9, kSixColours, kSixColourPixels, true, false), Shown{17, 0x0000FF}},
        Case{"GIF87a", IndexedGIF(17, 9, kSixColours, kSixColourPixels, false, true), Shown{17, 0x0000FF}},
        // The pixel bound, as each format's header tells the size.
        Case{"PNGAtThePixelBound", BlackPNG(2400, 600), Shown{2400, 0x000000}},
        Case{"PNGPastThePixelBound", BlackPNG(2401, 600), kNone, 0},
        // libpng takes no more than a million rows, nor pixels in a row: one more is refused
        // before anything is inflated.
        Case{"PNGOfAMillionRows", BlackPNG(1, 1000000), Shown{1, 0x000000}},
        Case{"PNGOfAMillionAndOneRows", BlackPNG(1, 1000001), kNone, 0},
        Case{"PNGOfAMillionColumns", BlackPNG(1000000, 1), Shown{1000000, 0x000000}},
        Case{"PNGOfAMillionAndOneColumns", BlackPNG(1000001, 1), kNone, 0},
        Case{"JPEGAtThePixelBound", GreyJPEG(2400, 600, 0x20), Shown{2400, 0x202020}},
        Case{"JPEGPastThePixelBound", GreyJPEG(2401, 600, 0x20), kNone},
        Case{"GIFAtThePixelBound", GIF(1200, 1200, kPalette, {3}), Shown{1200, 0x336699}},
        Case{"GIFPastThePixelBound", GIF(1200, 1201, kPalette, {3}), kNone},
        // Formats that Qt reads but no web banner uses; some parse slowly (a PBM behind blanks).
        Case{"PBM", "P1\n1 1\n1\n", kNone, 0},
        Case{"PBMBehindBlanks", "P1" + String(1 << 20, ' ') + "1 1 1\n", kNone, 0},
        Case{"PGM", "P2\n1 1\n255\n128\n", kNone, 0},
        Case{"PPM", String("P6\n1 1\n255\n\xFF\0\0", 14), kNone, 0},
        Case{"XPM", "/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n", kNone, 0},
        Case{"XBM", "#define x_width 1\n#define x_height 1\nstatic unsigned char x_bits[] = {0x01};\n", kNone, 0},
        Case{"BMP", RedBMP(), kNone, 0}),
    CaseName);

// Data that makes no pixel of the first picture reaches no decoder: a GIF's frames after the
// first, a PNG's stream past its rows. Where it would cost work before the last pixel (a GIF's
// codes, a JPEG's scans, a PNG's deflate blocks), a file of more than the bound is refused.
TEST_P(NoPixelTest, DataThatMakesNoPixelIsBounded) { Check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Pictures, NoPixelTest,
    ::testing::Values(
        // 200,000 frames, and a comment and a loop before the first: a decoder sees the first alone.
        Case{"GIFOfManyFrames",
             GIF(1, 1, kPalette, [] {
               std::vector<int> frames(200000, 2);
               frames[0] = 0;
               return frames;
             }(), 0, GIFExtension(0xFE, String(100000, 'c')) + GIFExtension(0xFF, "NETSCAPE2.0 loop")),
             Shown{1, 0xFF0000}, 64},
        // Two bytes a pixel and a kilobyte: 1,224 bytes for 10 x 10.
        Case{"GIFDataAtTheBound", GIF(10, 10, kPalette, {2}, 1224), Shown{10, 0x0000FF}},
        Case{"GIFDataPastTheBound", GIF(10, 10, kPalette, {2}, 1225), kNone},
        Case{"JPEGOf100Scans", GreyJPEG(16, 16, 0x55, 100), Shown{16, 0x555555}},
        Case{"JPEGOf101Scans", GreyJPEG(16, 16, 0x55, 101), kNone},
        // A stream that would inflate to 200 MB past its one pixel.
        Case{"PNGStreamPastItsRows", PNG(1, 1, 8, 2, 0, RepeatedZlib(kOnePixelRow, '\0', 200000000)), Shown{1, 0x112233},
             100},
        // A stream that ends after the first of two rows, with bytes behind it in its chunk.
        Case{"PNGStreamEndingBeforeItsRows", PNG(1, 2, 8, 2, 0, StoredZlib(kOnePixelRow) + String(100, 'x')), kNone, 0},
        // Deflate blocks: 64, one for every 64 bytes of rows, and two for every row of every pass.
        // One pixel: 4 bytes in 1 row, 66 blocks. 2400 x 600 grey: 1,440,600 bytes (22 stored
        // blocks) in 600 rows, 23,773. 9 x 9 RGB: 252 bytes in 9 rows, 85; interlaced, 262 bytes
        // in 19 rows of 7 passes, 106.
        Case{"PNGOf66Blocks", PNG(1, 1, 8, 2, 0, StoredZlib(kOnePixelRow, 65)), Shown{1, 0x112233}},
        Case{"PNGOf67Blocks", PNG(1, 1, 8, 2, 0, StoredZlib(kOnePixelRow, 66)), kNone},
        Case{"PNGOf23773Blocks", PNG(2400, 600, 8, 0, 0, StoredZlib(GreyRows(2400, 600, 0x44), 23773 - 22)),
             Shown{2400, 0x444444}},
        Case{"PNGOf23774Blocks", PNG(2400, 600, 8, 0, 0, StoredZlib(GreyRows(2400, 600, 0x44), 23774 - 22)), kNone},
        Case{"PNGOf85Blocks", PNG(9, 9, 8, 2, 0, StoredZlib(SolidRows(9, 9, 0x445566), 84)), Shown{9, 0x445566}},
        Case{"PNGOf86Blocks", PNG(9, 9, 8, 2, 0, StoredZlib(SolidRows(9, 9, 0x445566), 85)), kNone},
        Case{"PNGInterlacedOf106Blocks", PNG(9, 9, 8, 2, 1, StoredZlib(InterlacedRows(9, 9, 0x445566), 105)),
             Shown{9, 0x445566}},
        Case{"PNGInterlacedOf107Blocks", PNG(9, 9, 8, 2, 1, StoredZlib(InterlacedRows(9, 9, 0x445566), 106)), kNone},
        // Of them, those with codes of their own: 64, and one for every 256 bytes of rows, 4,096 at
        // most. One pixel: 64; 2400 x 600 grey: 4,096 (not 5,691). Counted also where a block's
        // first bits are in the next chunk (chunks of one byte).
        Case{"PNGOf64CodedBlocks", PNG(1, 1, 8, 2, 0, StoredZlib(kOnePixelRow, 0, 64)), Shown{1, 0x112233}},
        Case{"PNGOf65CodedBlocks", PNG(1, 1, 8, 2, 0, StoredZlib(kOnePixelRow, 0, 65)), kNone},
        Case{"PNGOf64CodedBlocksInChunksOfOneByte", PNG(1, 1, 8, 2, 0, StoredZlib(kOnePixelRow, 0, 64), "", "", 1),
             Shown{1, 0x112233}},
        Case{"PNGOf65CodedBlocksInChunksOfOneByte", PNG(1, 1, 8, 2, 0, StoredZlib(kOnePixelRow, 0, 65), "", "", 1),
             kNone},
        Case{"PNGOf4096CodedBlocks", PNG(2400, 600, 8, 0, 0, StoredZlib(GreyRows(2400, 600, 0x44), 0, 4096)),
             Shown{2400, 0x444444}},
        Case{"PNGOf4097CodedBlocks", PNG(2400, 600, 8, 0, 0, StoredZlib(GreyRows(2400, 600, 0x44), 0, 4097)), kNone},
        // As simple and streaming writers write them: a stored block for each row; zlib flushing
        // after each row (two blocks a row: the row's, often with codes of its own, and an empty
        // stored one); zlib at its least memory (a block for every 127 bytes of noise).
        Case{"PNGStoredBlockPerRow64x400", PNGOf(64, 400, 3, Photo, PerRow), kAsQt},
        Case{"PNGStoredBlockPerRow40x300", PNGOf(40, 300, 3, Photo, PerRow), kAsQt},
        Case{"PNGSyncFlushPerRow64x400", PNGOf(64, 400, 3, Photo, SyncPerRow), kAsQt},
        Case{"PNGFullFlushPerRow64x400", PNGOf(64, 400, 3, Photo, FullPerRow), kAsQt},
        Case{"PNGSyncFlushPerRow16x600", PNGOf(16, 600, 3, Photo, SyncPerRow), kAsQt},
        Case{"PNGFullFlushPerRow16x600", PNGOf(16, 600, 3, Photo, FullPerRow), kAsQt},
        Case{"PNGSyncFlushPerRow100x300RGBA", PNGOf(100, 300, 4, Photo, SyncPerRow), kAsQt},
        Case{"PNGFullFlushPerRow100x300RGBA", PNGOf(100, 300, 4, Photo, FullPerRow), kAsQt},
        Case{"PNGDeflatedAtMemLevel1", PNGOf(300, 200, 4, Noise,
                                           [](const String& raw, size_t) { return Deflated(raw, 6, 1); }),
             kAsQt}),
    CaseName);

namespace {

size_t Count(const String& bytes, const String& what) {
  size_t n = 0;
  for (size_t at = bytes.find(what); at != String::npos; at = bytes.find(what, at + 1)) ++n;
  return n;
}

// The JPEGs that libjpeg writes for the tables above hold what they are there for.
TEST(PictureFixtures, JPEGsHoldWhatTheyAreThereFor) {
  EXPECT_GE(Count(NoisyJPEG(64, 48, 90), String("\xFF\0", 2)), 5u) << "stuffed bytes";
  const String restarts = NoisyJPEG(48, 272, 85, JpegColours::Rgb, 1);
  size_t markers = 0;
  for (char m = '\xD0'; m != '\xD8'; ++m) markers += Count(restarts, {'\xFF', m});
  EXPECT_EQ(16u, markers) << "restart markers";
  // The Adobe segment's last byte: 0 for CMYK, 2 for YCCK.
  for (const auto& [colours, transform] : {std::pair{JpegColours::Cmyk, '\0'}, std::pair{JpegColours::Ycck, '\2'}}) {
    const String jpeg = NoisyJPEG(40, 32, 90, colours);
    const size_t adobe = jpeg.find("\xFF\xEE\0\x0E" "Adobe");
    ASSERT_NE(String::npos, adobe);
    EXPECT_EQ(transform, jpeg[adobe + 15]);
  }
}

// The process's peak resident memory in kB, and a fresh start for it (false where the system
// does not allow one; the peak then runs from the process's start).
long PeakKB() {
  std::ifstream status("/proc/self/status");
  String line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}
bool RestartPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return clear.good();
}

// 30 chunks each inflating to 7.9 MB of "A", keys k0 to k29, made by `chunk`.
template <class Chunk>
String ThirtyTexts(Chunk chunk) {
  const String inflating = RepeatedZlib("", 'A', 7900000);
  String chunks;
  for (int i = 0; i < 30; ++i) chunks += chunk("k" + std::to_string(i), inflating);
  return chunks;
}

const String kZtxt = ThirtyTexts([](const String& key, const String& z) {
  return PNGChunk("zTXt", key + String(2, '\0') + z);  // compression method 0
});
const String kItxt = ThirtyTexts([](const String& key, const String& z) {
  return PNGChunk("iTXt", key + String("\0\1\0\0\0", 5) + z);  // compressed; no language, no translation
});

struct TextCase {
  const char* name;
  String bytes;
  Color pixel;
  bool inflates;  // 237 MB of text
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextTest : public ::testing::TestWithParam<TextCase> {};

}  // namespace

// A picture's text chunks and comments are neither inflated nor kept, wherever they stand: the
// picture opens with its pixels, no text, and its memory does not grow by what the text would
// inflate to.
TEST_P(TextTest, TextIsNeitherInflatedNorKept) {
  const TextCase& c = GetParam();
  const String path = TempDir() + "/picture";
  WriteFile(path, c.bytes);
  const bool restarted = RestartPeak();
  const long before = PeakKB();
  auto picture = Picture::Open(FolderItem(path));
  const long grown = PeakKB() - before;
  ASSERT_NE(nullptr, picture);
  EXPECT_EQ(c.pixel, picture->PixelAt(0, 0));
  EXPECT_EQ(0, Testing::PictureTextBytes(*picture));
  if (c.inflates) {
    EXPECT_LT(grown, 64 << 10) << "kB more at the peak" << (restarted ? "" : " (since the process started)");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, TextTest,
    ::testing::Values(
        TextCase{"PNGCompressedTextBeforeTheRows", PNG(1, 1, 8, 2, 0, StoredZlib(kOnePixelRow), kZtxt), 0x112233, true},
        TextCase{"PNGCompressedTextAfterTheRows", PNG(1, 1, 8, 2, 0, StoredZlib(kOnePixelRow), "", kZtxt), 0x112233,
                 true},
        TextCase{"PNGInternationalText", PNG(1, 1, 8, 2, 0, StoredZlib(kOnePixelRow), kItxt), 0x112233, true},
        TextCase{"PNGPlainText",
                 PNG(1, 1, 8, 2, 0, StoredZlib(kOnePixelRow), PNGChunk("tEXt", "Comment" + String(1, '\0') +
                                                                                  String(100000, 'A'))),
                 0x112233, false},
        TextCase{"JPEGCommentsAndApplicationData",
                 GreyJPEG(8, 8, 0x33, 0,
                          JPEGSegment(0xFE, String(60000, 'A')) + JPEGSegment(0xFE, "Title: a banner") +
                              JPEGSegment(0xE1, String("Exif\0\0", 6) + String(60000, 'A')) +
                              JPEGSegment(0xE2, "ICC_PROFILE" + String(1, '\0') + "\x01\x01" + String(60000, 'A'))),
                 0x333333, false}),
    [](const ::testing::TestParamInfo<TextCase>& c) { return String(c.param.name); });

namespace {

// A picture file is read into memory whole only up to 64 MiB, by both ways of opening one: a PNG
// padded (sparsely) to exactly that opens, one byte more does not.
TEST(PictureFileLength, AFileOfMoreThan64MiBIsNotRead) {
  const String png = SolidPNG(2, 2, 0xC03020);
  PictureFiles kept;
  for (const int64 length : {int64{64} << 20, (int64{64} << 20) + 1}) {
    SCOPED_TRACE(length);
    const String path = TempDir() + "/padded-" + std::to_string(length) + ".png";
    WriteFile(path, png);
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(length));
    const bool fits = length <= (int64{64} << 20);
    for (const auto& picture : {Picture::Open(FolderItem(path)), kept.Open(FolderItem(path))}) {
      ASSERT_EQ(fits, picture != nullptr);
      if (picture) {
        EXPECT_EQ(0xC03020, picture->PixelAt(0, 0));
      }
    }
  }
}

}  // namespace
