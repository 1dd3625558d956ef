// What a set of banners costs the real program (under Xvfb, in a home of its own) over its first
// 25 s, each banner shown for a second: its processor time and its peak memory (VmHWM). Sets:
// PNGs of one pixel with 30 text chunks each inflating to 7.9 MB; PBMs of one pixel behind 60 MB
// of blanks; seven 2400 x 600 PNGs of noise (more than the kept pictures' room); and other
// formats' bombs (a JPEG of 10,000 scans, a JPEG of 64 MB of comments, a GIF of 4.4 million
// frames, PNGs whose stream inflates far past their one pixel or holds a million empty blocks);
// and PNGs of 16-bit RGBA (the most bytes of rows) at both bounds on deflate blocks, every block
// but the last empty, those with codes of their own as costly as codes get: one pixel wide and as
// tall as libpng allows (the most rows), and two pixels wide at the pixel bound (the shape Qt
// decodes slowest); of each, two more than the kept pictures' room holds, decoded at each turn.
// The floor: Qt decoding the same pixels (clean files of the same sizes) bare, once for each step
// of the rotation in those 25 s.
// Options: --program=PATH measures another build of the program.
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "BenchReport.h"
#include "Graphics.h"
#include "PictureFile.h"
#include "support/PictureBytes.h"
#include "support/RealWindow.h"

namespace {

using namespace realwindow;

constexpr double kGoalCpuMs = 3000, kGoalPeakMB = 300;
constexpr int kSeconds = 25, kMsToShow = 1000;

String g_program = VORLYN_DEV_EXECUTABLE;
std::unique_ptr<XServer> g_x;

struct BannerSet {
  const char* name;
  std::vector<String> files;  // what the program is given
  std::vector<String> clean;  // the same pixels, for the floor
};

// Bits written lowest first, as deflate writes them.
struct DeflateBits {
  String out;
  std::uint32_t acc = 0;
  int n = 0;
  void Put(std::uint32_t v, int bits) {
    acc |= v << n;
    for (n += bits; n >= 8; n -= 8, acc >>= 8) out.push_back(static_cast<char>(acc & 0xFF));
  }
  void Code(std::uint32_t c, int bits) {  // a Huffman code, highest bit first
    for (int i = bits - 1; i >= 0; --i) Put((c >> i) & 1, 1);
  }
};

// The canonical codes of the given code lengths.
std::vector<std::uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
  int count[16] = {};
  for (int l : lengths) count[l] += l > 0;
  std::uint32_t next[16] = {}, code = 0;
  for (int b = 1; b < 16; ++b) next[b] = code = (code + count[b - 1]) << 1;
  std::vector<std::uint32_t> codes(lengths.size());
  for (size_t i = 0; i < lengths.size(); ++i)
    if (lengths[i]) codes[i] = next[lengths[i]]++;
  return codes;
}

// An empty deflate block with codes of its own that take zlib about the longest to read and build
// (some 4 us): 286 literal and length codes, 263 of them used, and 30 distance codes, both going
// as deep as codes go (15 bits), each of the 316 code lengths sent on its own.
void CostlyCodedBlock(DeflateBits& w) {
  static const std::vector<int> lit = [] {
    std::vector<int> l(286, 0);
    for (int i = 0; i < 7; ++i) l[i] = i + 1;  // 1 to 7 bits, then 256 of 15: a complete code
    for (int i = 7; i < 263; ++i) l[i] = 15;
    return l;
  }();
  static const std::vector<int> dist = [] {
    std::vector<int> d(30, 0);
    for (int i = 0; i < 14; ++i) d[i] = i + 1;
    d[14] = d[15] = 15;
    return d;
  }();
  // The code lengths' own code: 13 of 4 bits and 6 of 5, all 19 sent.
  static constexpr int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  static const std::vector<int> lengthsCode = [] {
    std::vector<int> l(19);
    for (int i = 0; i < 19; ++i) l[order[i]] = i < 13 ? 4 : 5;
    return l;
  }();
  static const std::vector<std::uint32_t> lengthCodes = CanonicalCodes(lengthsCode), litCodes = CanonicalCodes(lit);
  w.Put(0, 1), w.Put(2, 2), w.Put(286 - 257, 5), w.Put(30 - 1, 5), w.Put(19 - 4, 4);
  for (int i = 0; i < 19; ++i) w.Put(static_cast<std::uint32_t>(lengthsCode[order[i]]), 3);
  for (const auto* lengths : {&lit, &dist})
    for (int l : *lengths) w.Code(lengthCodes[l], lengthsCode[l]);
  w.Code(litCodes[256], lit[256]);  // the end of the block
}

// A zlib stream of the zero rows of a picture (`rowBytes` in all) at both bounds on its blocks:
// as many costly blocks with codes of their own as are allowed, then empty blocks of the fixed
// codes, then the rows in one last block.
String ZlibAtTheBlockBounds(std::int64_t rowBytes, std::int64_t rows) {
  const std::int64_t coded = PictureFile::MaxPngCodedBlocks(rowBytes);
  const std::int64_t plain = PictureFile::MaxPngBlocks(rowBytes, rows) - coded - 1;
  DeflateBits w;
  w.out = "\x78\x01";
  for (std::int64_t b = 0; b < coded; ++b) CostlyCodedBlock(w);
  for (std::int64_t b = 0; b < plain; ++b) w.Put(0, 1), w.Put(1, 2), w.Code(0, 7);
  // The last block, of the fixed codes: a zero, then copies of 258 from one byte back.
  w.Put(1, 1), w.Put(1, 2), w.Code(0x30, 8);
  std::int64_t left = rowBytes - 1;
  for (; left >= 258; left -= 258) w.Code(0xC5, 8), w.Code(0, 5);
  for (; left > 0; --left) w.Code(0x30, 8);
  w.Code(0, 7);
  if (w.n > 0) w.out.push_back(static_cast<char>(w.acc & 0xFF));
  // Adler-32 of zeros: 1, and the length.
  const std::uint32_t adler = static_cast<std::uint32_t>((rowBytes % 65521) << 16 | 1);
  for (int shift = 24; shift >= 0; shift -= 8) w.out.push_back(static_cast<char>((adler >> shift) & 0xFF));
  return w.out;
}

// A zero (transparent black) picture of 16-bit RGBA, w x h, at both bounds on its blocks; and the
// same pixels in one block, for the floor.
std::pair<String, String> RgbaAtTheBlockBounds(std::uint32_t w, std::uint32_t h) {
  const std::int64_t rowBytes = std::int64_t{h} * (1 + 8 * std::int64_t{w});
  return {Support::PNG(w, h, 16, 6, 0, ZlibAtTheBlockBounds(rowBytes, h)),
          Support::PNG(w, h, 16, 6, 0, Support::RepeatedZlib("", '\0', static_cast<std::uint64_t>(rowBytes)))};
}

constexpr int kSets = 6;

// Made when its run comes, so that only one set's files are in memory at a time.
BannerSet MakeSet(int which) {
  using namespace Support;
  const String row("\0\x11\x22\x33", 4);
  const String pixel = SolidPNG(1, 1, 0x112233);
  const String inflating = RepeatedZlib("", 'A', 7900000);
  String ztxt, itxt, text;
  for (int i = 0; i < 30; ++i) {
    const String key = "k" + std::to_string(i);
    ztxt += PNGChunk("zTXt", key + String(2, '\0') + inflating);
    itxt += PNGChunk("iTXt", key + String("\0\1\0\0\0", 5) + inflating);
    text += PNGChunk("tEXt", key + String(1, '\0') + String(1000000, 'A'));
  }
  const String rows = StoredZlib(row);
  if (which == 0)
    return {"text-chunk bombs",
            {PNG(1, 1, 8, 2, 0, rows, ztxt), PNG(1, 1, 8, 2, 0, rows, "", ztxt), PNG(1, 1, 8, 2, 0, rows, itxt),
             PNG(1, 1, 8, 2, 0, rows, text)},
            {pixel}};
  if (which == 1) {
    const String pbm = "P1" + String(60000000, ' ') + "1 1 1\n";
    return {"blank-padded PBMs", {pbm, pbm, pbm, pbm}, {pixel}};
  }
  if (which == 2) {
    std::mt19937 random(1);
    std::vector<String> noise;
    for (int i = 0; i < 7; ++i) {
      String raw;
      for (int y = 0; y < 600; ++y) {
        raw.push_back('\0');
        for (int x = 0; x < 2400 * 3; ++x) raw.push_back(static_cast<char>(random()));
      }
      noise.push_back(PNG(2400, 600, 8, 2, 0, StoredZlib(raw)));  // noise does not compress: zlib stores it too
    }
    return {"2400 x 600 noise PNGs", noise, noise};
  }
  if (which == 4 || which == 5) {
    const std::uint32_t w = which == 4 ? 1 : 2, h = static_cast<std::uint32_t>(
                                                     which == 4 ? PictureFile::MaxPngSide : Picture::MaxPixels / 2);
    const auto [file, clean] = RgbaAtTheBlockBounds(w, h);
    // At the bounds, not past them: the program reads the whole stream.
    QByteArray bytes = QByteArray::fromStdString(file);
    if (!PictureFile::Prepare(bytes)) std::fprintf(stderr, "the set's file is refused: it is past a bound\n");
    const auto count = static_cast<size_t>(PictureFiles::MaxKeptBytes / (std::int64_t{w} * h * 4 + 1024) + 2);
    return {which == 4 ? "one pixel wide at the block bounds" : "two pixels wide at the block bounds",
            std::vector<String>(count, file), {clean}};
  }
  String comments;
  for (int i = 0; i < 1000; ++i) comments += JPEGSegment(0xFE, String(65533, 'A'));
  return {"other formats' bombs",
          {GreyJPEG(2400, 600, 0x44, 10000), GreyJPEG(1, 1, 0x44, 0, comments),
           GIF(1, 1, {0x112233, 0}, std::vector<int>(4400000, 0)),
           PNG(1, 1, 8, 2, 0, RepeatedZlib(row, '\0', 5000000000ULL)), PNG(1, 1, 8, 2, 0, StoredZlib(row, 0, 1000000))},
          {GreyJPEG(2400, 600, 0x44), GreyJPEG(1, 1, 0x44), GIF(1, 1, {0x112233, 0}, {0}), pixel, pixel}};
}

// Processor time of this thread, in ms.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Qt decoding the clean files bare, as many times as the rotation takes steps in the run.
double FloorMs(const BannerSet& set) {
  const double start = ThreadCpuMs();
  for (int step = 0; step < kSeconds * 1000 / kMsToShow; ++step) {
    QByteArray bytes = QByteArray::fromStdString(set.clean[step % set.clean.size()]);
    QBuffer buffer(&bytes);
    QImage image = QImageReader(&buffer).read();
    if (image.isNull()) std::fprintf(stderr, "the floor's picture did not decode\n");
  }
  return ThreadCpuMs() - start;
}

struct Result {
  const char* name = "";
  double cpuMs = -1, peakMB = -1, floorMs = -1;
};
Result g_results[kSets];

void BM_BannerSet(benchmark::State& state) {
  const BannerSet set = MakeSet(static_cast<int>(state.range(0)));
  Result& result = g_results[state.range(0)];
  result.name = set.name;
  for (auto _ : state) {
    String ads;
    std::vector<std::pair<String, String>> home;
    for (size_t i = 0; i < set.files.size(); ++i) {
      const String name = "b" + std::to_string(i);
      ads += String(i ? "," : "") + R"({"filename": ")" + name + R"(", "msToShow": )" + std::to_string(kMsToShow) + "}";
      home.emplace_back(".local/share/Vorlyn 2/ads/" + name, set.files[i]);
    }
    home.emplace_back(".local/share/Vorlyn 2/Settings.json", R"({"Banners": {"date": 99999, "ads": [)" + ads + "]}}");
    XClient x(g_x->Display());
    x.Listen();
    Process program(g_program, {}, g_x->Display(), home);
    if (!x.WaitMapped(program.Pid(), 600, 60000, nullptr)) {
      state.SkipWithError("the window did not show");
      break;
    }
    std::this_thread::sleep_until(program.Started() + std::chrono::seconds(kSeconds));
    result.cpuMs = program.CpuMs();
    result.peakMB = program.StatusKB("VmHWM") / 1024.0;
    state.SetIterationTime(result.cpuMs / 1e3);
    state.counters["cpu_ms"] = result.cpuMs;
    state.counters["peak_MB"] = result.peakMB;
  }
  result.floorMs = FloorMs(set);
  state.SetLabel(set.name);
}
BENCHMARK(BM_BannerSet)->DenseRange(0, kSets - 1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  g_x = bench::StartBenchmarks(argc, argv, g_program, /*interleave=*/false);
  if (!g_x) return 1;
  // For the floor's decoding.
  int qtArgc = 1;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(qtArgc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("program: %s\n", g_program.c_str());
  for (const Result& r : g_results) {
    if (r.cpuMs < 0) continue;
    const bool met = r.cpuMs < kGoalCpuMs && r.peakMB < kGoalPeakMB;
    std::printf(
        "SET %s: processor %.0f ms in %d s (goal: under %.0f ms), peak %.0f MB (goal: under %.0f MB) %s "
        "[floor, Qt decoding the same pixels at each of %d steps: %.1f ms, ratio %.1f; load %.2f]\n",
        r.name, r.cpuMs, kSeconds, kGoalCpuMs, r.peakMB, kGoalPeakMB, met ? "met" : "NOT MET",
        kSeconds * 1000 / kMsToShow, r.floorMs, r.floorMs > 0 ? r.cpuMs / r.floorMs : 0.0, bench::Load());
  }
  benchmark::Shutdown();
  g_x.reset();
  return 0;
}
