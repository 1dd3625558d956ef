// Taking 2,000 files dropped by a real X11 drag from another program (this one) on the real
// window under Xvfb, from the drop until the rows are painted, against the floor: a bare loop of
// TagLib's file reference over the same files, which is what any program must at least do to read
// their tags. The floor uses no code of ours. Each drop goes to a freshly started program, as a
// person's first drop does; processor time is the program's (all its threads), wall time is
// until the list's first row changes on the X server.
// Options: --program=PATH measures another build of the program.
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <time.h>

#include <cstdio>
#include <filesystem>

#include "BenchReport.h"
#include "support/RealWindow.h"

namespace {

using namespace realwindow;

constexpr int kFiles = 2000;
constexpr double kGoal = 1.15;

String g_program = VORLYN_DEV_EXECUTABLE;
std::unique_ptr<XServer> g_x;
String g_dir;
std::vector<String> g_paths;
String g_list;  // what the drag offers, made before the drag
std::vector<double> g_dropWall, g_dropCpu, g_floorWall, g_floorCpu;

void Build() {
  const char* const fixtures[] = {"tagged.mp3", "tagged.mp4", "tagged.m4a", "id3.wav",
                                  "tagged.aif", "tagged.aiff", "tagged.ogg"};
  char tmpl[] = "/tmp/vorlyn-intake-XXXXXX";
  g_dir = ::mkdtemp(tmpl);
  for (int i = 0; i < kFiles; ++i) {
    const String fixture = fixtures[i % 7];
    const String target = g_dir + "/" + std::to_string(i) + "-" + fixture;
    std::filesystem::copy_file(String(VORLYN_FIXTURES) + "/" + fixture, target);
    g_paths.push_back(target);
  }
  g_list = UriList(g_paths);
}

double ProcessCpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_XDropFiles(benchmark::State& state) {
  for (auto _ : state) {
    double c0 = 0;
    const bool dropped = bench::DropOnFreshWindow(
        state, *g_x, g_program, g_list, 300, 60000, [&](const Process& program) { c0 = program.CpuMs(); },
        [&](const Process& program, double wallMs) {
          state.SetIterationTime(wallMs / 1e3);
          g_dropWall.push_back(wallMs);
          g_dropCpu.push_back(program.CpuMs() - c0);
        });
    if (!dropped) break;
  }
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_XDropFiles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(15);

void BM_BareTagLib(benchmark::State& state) {
  std::vector<std::pair<String, String>> texts;
  texts.reserve(kFiles);
  for (auto _ : state) {
    const double c0 = ProcessCpuMs();
    const auto t0 = Clock::now();
    texts.clear();
    for (const String& path : g_paths) {
      TagLib::FileRef ref(path.c_str(), false);
      if (const TagLib::Tag* tag = ref.isNull() ? nullptr : ref.tag())
        texts.emplace_back(tag->artist().to8Bit(true), tag->title().to8Bit(true));
    }
    benchmark::DoNotOptimize(texts.data());
    const auto t1 = Clock::now();
    state.SetIterationTime(Ms(t1 - t0) / 1e3);
    g_floorWall.push_back(Ms(t1 - t0));
    g_floorCpu.push_back(ProcessCpuMs() - c0);
  }
  if (texts.size() != static_cast<size_t>(kFiles)) state.SkipWithError("not every file was read");
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_BareTagLib)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(15);

}  // namespace

int main(int argc, char** argv) {
  g_x = bench::StartBenchmarks(argc, argv, g_program, /*interleave=*/true);
  if (!g_x) return 1;
  Build();
  benchmark::RunSpecifiedBenchmarks();
  std::printf("program: %s\n", g_program.c_str());
  bench::PrintRatio("intake of 2000 files, real X11 drag to rows painted / bare TagLib loop, wall", g_dropWall,
                    g_floorWall, kGoal);
  bench::PrintRatio("intake of 2000 files, real X11 drag to rows painted / bare TagLib loop, CPU", g_dropCpu,
                    g_floorCpu, kGoal);
  benchmark::Shutdown();
  g_x.reset();
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
  return 0;
}
