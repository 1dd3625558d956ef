// What a set of banners costs the real program (under Xvfb, in a home of its own) over its first
// 25 s, each banner shown for a second: its processor time and its peak memory (VmHWM). Sets:
// PNGs of one pixel with 30 text chunks each inflating to 7.9 MB; PBMs of one pixel behind 60 MB
// of blanks; seven 2400 x 600 PNGs of noise (more than the kept pictures' room); and other
// formats' bombs (a JPEG of 10,000 scans, a JPEG of 64 MB of comments, a GIF of 4.4 million
// frames, PNGs whose stream inflates far past their one pixel or holds a million empty blocks).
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

// A zlib stream of `blocks` empty deflate blocks that each carry their own codes (a microsecond
// apiece to read), then one pixel's row in a last block of fixed codes.
String EmptyBlocksZlib(int blocks, const String& row) {
  String out = "\x78\x01";
  std::uint32_t acc = 0;
  int n = 0;
  auto put = [&](std::uint32_t v, int bits) {
    acc |= v << n;
    for (n += bits; n >= 8; n -= 8, acc >>= 8) out.push_back(static_cast<char>(acc & 0xFF));
  };
  auto code = [&](std::uint32_t c, int bits) {
    for (int i = bits - 1; i >= 0; --i) put((c >> i) & 1, 1);
  };
  for (int b = 0; b < blocks; ++b) {
    put(0, 1), put(2, 2), put(0, 5), put(0, 5), put(14, 4);  // codes of their own: 257 + 1, 18 lengths
    static constexpr int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    for (int sym : order) put(sym == 18 || sym == 1 ? 1 : 0, 3);
    code(1, 1), put(127, 7), code(1, 1), put(107, 7);  // 256 zero lengths
    code(0, 1), code(0, 1), code(0, 1);                // end of block: 1 bit; a distance; the end itself
  }
  put(1, 1), put(1, 2);
  for (unsigned char c : row) code(0x30 + c, 8);
  code(0, 7);
  if (n > 0) out.push_back(static_cast<char>(acc & 0xFF));
  std::uint32_t a = 1, s = 0;
  for (unsigned char c : row) a = (a + c) % 65521, s = (s + a) % 65521;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(((s << 16 | a) >> shift) & 0xFF));
  return out;
}

constexpr int kSets = 4;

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
  String comments;
  for (int i = 0; i < 1000; ++i) comments += JPEGSegment(0xFE, String(65533, 'A'));
  return {"other formats' bombs",
          {GreyJPEG(2400, 600, 0x44, 10000), GreyJPEG(1, 1, 0x44, 0, comments),
           GIF(1, 1, {0x112233, 0}, std::vector<int>(4400000, 0)),
           PNG(1, 1, 8, 2, 0, RepeatedZlib(row, '\0', 5000000000ULL)), PNG(1, 1, 8, 2, 0, EmptyBlocksZlib(1000000, row))},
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
