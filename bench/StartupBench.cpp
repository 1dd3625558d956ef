// Start-up of the real program under Xvfb, from the start of the process until its main window is
// mapped on the X server, against the floor: a Qt Widgets hello world that shows one window of the
// same size on the X server (bench/hello). Both start in an empty home with stored settings, one after the other.
// Options: --program=PATH measures another build of the program.
#include <cstdio>

#include "BenchReport.h"
#include "support/RealWindow.h"

namespace {

using namespace realwindow;

constexpr double kGoal = 1.5;
int g_width = 620, g_height = 653;  // the main window's size on the X server, menu bar included

String g_program = VORLYN_DEV_EXECUTABLE;
std::unique_ptr<XServer> g_x;
std::vector<double> g_program_ms, g_hello_ms;

// Starts the executable and waits for its window; answers ms from the start to the map, or -1.
double TimeToMapped(const String& executable, const std::vector<String>& args, int* width, int* height) {
  XClient x(g_x->Display());
  if (!x.Ok()) {
    std::fprintf(stderr, "cannot open %s\n", g_x->Display().c_str());
    return -1;
  }
  x.Listen();
  Process p(executable, args, g_x->Display(), bench::QuietHome());
  Clock::time_point mapped;
  const unsigned long w = x.WaitMapped(p.Pid(), 300, 30000, &mapped);
  if (!w) return -1;
  if (width) *width = x.Width(w);
  if (height) *height = x.Height(w);
  const double ms = Ms(mapped - p.Started());
  p.WaitIdle(200, 5000);  // settled before it ends, so that its ending does not overlap the next start
  return ms;
}

void BM_StartProgram(benchmark::State& state) {
  for (auto _ : state) {
    const double ms = TimeToMapped(g_program, {}, nullptr, nullptr);
    if (ms < 0) {
      state.SkipWithError("the window did not show");
      break;
    }
    state.SetIterationTime(ms / 1e3);
    g_program_ms.push_back(ms);
  }
}
BENCHMARK(BM_StartProgram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(15);

void BM_StartHelloWorld(benchmark::State& state) {
  for (auto _ : state) {
    const double ms =
        TimeToMapped(HELLO_WINDOW_EXECUTABLE, {std::to_string(g_width), std::to_string(g_height)}, nullptr, nullptr);
    if (ms < 0) {
      state.SkipWithError("the window did not show");
      break;
    }
    state.SetIterationTime(ms / 1e3);
    g_hello_ms.push_back(ms);
  }
}
BENCHMARK(BM_StartHelloWorld)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(15);

}  // namespace

int main(int argc, char** argv) {
  g_x = bench::StartBenchmarks(argc, argv, g_program, /*interleave=*/true);
  if (!g_x) return 1;
  // One start of each first, so that neither pays for loading the libraries from disk; the
  // program's start tells the size of the floor's window.
  if (TimeToMapped(g_program, {}, &g_width, &g_height) < 0) {
    std::fprintf(stderr, "the program's window did not show\n");
    return 1;
  }
  TimeToMapped(HELLO_WINDOW_EXECUTABLE, {std::to_string(g_width), std::to_string(g_height)}, nullptr, nullptr);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("program: %s\n", g_program.c_str());
  bench::PrintRatio("start-up to the window mapped / Qt Widgets hello world", g_program_ms, g_hello_ms, kGoal);
  benchmark::Shutdown();
  return 0;
}
