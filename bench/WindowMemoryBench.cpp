// What the real window holds once 100,000 tracks were dropped on it in one drag (a real X11 drag
// from this process, under Xvfb), against the same window empty: the program's resident set
// (VmRSS) and its peak (VmHWM), read from /proc once the program is idle. 2,000 files, each named
// 50 times in the drag (about 11 MB of text/uri-list).
// Options: --program=PATH measures another build of the program.
#include <cstdio>
#include <filesystem>

#include "BenchReport.h"
#include "support/RealWindow.h"
#include "support/TaggedMp3.h"

namespace {

using namespace realwindow;

constexpr int kTracks = 100000;
constexpr int kDistinctFiles = 2000;
constexpr double kGoalMB = 100;

String g_program = VORLYN_DEV_EXECUTABLE;
std::unique_ptr<XServer> g_x;
String g_dir;
String g_list;
std::vector<double> g_rss, g_hwm, g_wall;

void Build() {
  char tmpl[] = "/tmp/vorlyn-memory-XXXXXX";
  g_dir = ::mkdtemp(tmpl);
  std::vector<String> files;
  // Paths as a music library has them: artist and album folders, numbered titles with spaces.
  for (int i = 0; i < kDistinctFiles; ++i) {
    const String artist = "Artist Name " + std::to_string(i % 97), title = "Title of the Song " + std::to_string(i);
    files.push_back(g_dir + "/Music/" + artist + "/Album " + std::to_string(i % 13) + "/" +
                    std::to_string(i % 20 + 1) + " - " + title + ".mp3");
    Support::WriteTaggedMp3(files.back(), artist, title);
  }
  std::vector<String> drop;
  for (int i = 0; i < kTracks; ++i) drop.push_back(files[i % kDistinctFiles]);
  g_list = UriList(drop);
  std::printf("drag data: %.1f MB\n", g_list.size() / 1e6);
}

void BM_Window100000Tracks(benchmark::State& state) {
  for (auto _ : state) {
    long rss0 = 0, hwm0 = 0;
    const bool dropped = bench::DropOnFreshWindow(
        state, *g_x, g_program, g_list, 500, 300000,
        [&](const Process& program) {
          rss0 = program.StatusKB("VmRSS");
          hwm0 = program.StatusKB("VmHWM");
        },
        [&](const Process& program, double wallMs) {
          program.WaitIdle(1000, 60000);
          const long rss1 = program.StatusKB("VmRSS"), hwm1 = program.StatusKB("VmHWM");
          state.SetIterationTime(wallMs / 1e3);
          g_rss.push_back((rss1 - rss0) / 1024.0);
          g_hwm.push_back((hwm1 - hwm0) / 1024.0);
          g_wall.push_back(wallMs);
          state.counters["empty_rss_MB"] = rss0 / 1024.0;
          state.counters["full_rss_MB"] = rss1 / 1024.0;
          state.counters["empty_hwm_MB"] = hwm0 / 1024.0;
          state.counters["full_hwm_MB"] = hwm1 / 1024.0;
        });
    if (!dropped) break;
  }
  state.counters["tracks"] = kTracks;
}
BENCHMARK(BM_Window100000Tracks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(1);

}  // namespace

int main(int argc, char** argv) {
  g_x = bench::StartBenchmarks(argc, argv, g_program, /*interleave=*/false);
  if (!g_x) return 1;
  Build();
  benchmark::RunSpecifiedBenchmarks();
  std::printf("program: %s\n", g_program.c_str());
  const double rss = Median(g_rss), hwm = Median(g_hwm);
  if (g_rss.empty()) {
    std::printf("MEMORY not measured\n");
  } else {
    std::printf(
        "MEMORY real window with %d tracks (one drag) vs the empty window: VmRSS +%.1f MB, VmHWM +%.1f MB "
        "(goal: both under %.0f MB) %s [drop to rows painted %.0f ms; median of %zu; load %.2f]\n",
        kTracks, rss, hwm, kGoalMB, rss < kGoalMB && hwm < kGoalMB ? "met" : "NOT MET", Median(g_wall), g_rss.size(),
        bench::Load());
  }
  benchmark::Shutdown();
  g_x.reset();
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
  return 0;
}
