// Shared parts of the benchmarks that run the real program under Xvfb: its home, where its list
// sits, the --program option, and the goal lines with the machine's load beside each figure.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "support/RealWindow.h"

namespace bench {

using realwindow::String;

// The settings of a program that has run before: a stored banner set newer than the built-in one,
// with no banners to fetch.
inline std::vector<std::pair<String, String>> QuietHome() {
  return {{".local/share/Vorlyn 2/Settings.json", R"({"Banners": {"date": 2, "ads": []}})"}};
}

// The main window's content is 620 x 634, below its menu bar; its list of tracks lies at 10, 286
// (600 x 308). The first row's text area shows whether rows were painted; drops land in the
// list's middle.
struct ListArea {
  ListArea(int windowWidth, int windowHeight) {
    const double s = windowWidth / 620.0;
    const double top = windowHeight - 634 * s;  // the menu bar's height
    rowX = static_cast<int>(14 * s);
    rowY = static_cast<int>(top + 289 * s);
    rowW = static_cast<int>(380 * s);
    rowH = static_cast<int>(15 * s);
    dropX = static_cast<int>(310 * s);
    dropY = static_cast<int>(top + 440 * s);
  }
  int rowX, rowY, rowW, rowH, dropX, dropY;
};

// Takes "--program=PATH" out of the arguments (into program) and answers the rest.
inline std::vector<char*> TakeProgramOption(int argc, char** argv, String& program) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strncmp(argv[i], "--program=", 10) == 0)
      program = argv[i] + 10;
    else
      rest.push_back(argv[i]);
  }
  return rest;
}

// The start of every real-window benchmark: "--program=PATH" taken into program, Google
// Benchmark's own options read (with interleave, the repetitions of all benchmarks run in turns, so
// that a change in the machine's load lands on each), and an X server of its own. Answers the
// server, or nothing (said on stderr) when none could be started.
inline std::unique_ptr<realwindow::XServer> StartBenchmarks(int argc, char** argv, String& program, bool interleave) {
  std::vector<char*> args = TakeProgramOption(argc, argv, program);
  static char interleaveOption[] = "--benchmark_enable_random_interleaving=true";
  if (interleave) args.insert(args.begin() + 1, interleaveOption);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  auto x = std::make_unique<realwindow::XServer>();
  if (!x->Ok()) {
    std::fprintf(stderr, "no X server (Xvfb) could be started\n");
    return nullptr;
  }
  return x;
}

// The machine's load average over the last minute.
inline double Load() {
  std::ifstream in("/proc/loadavg");
  double load = -1;
  in >> load;
  return load;
}

// One drop of `uriList` by a real drag on the list of a freshly started program, timed from the
// drop until the list's first row changes on screen. `dropping(program)` runs just before the drop,
// once the window has shown and been idle for quietMs; `painted(program, wallMs)` once the rows
// are painted. False, with the benchmark's error set, when the window did not show or the rows
// were not painted within timeoutMs.
template <class Dropping, class Painted>
bool DropOnFreshWindow(benchmark::State& state, const realwindow::XServer& server, const String& program,
                       const String& uriList, int quietMs, int timeoutMs, Dropping dropping, Painted painted) {
  using realwindow::Clock;
  realwindow::XClient x(server.Display());
  x.Listen();
  realwindow::Process process(program, {}, server.Display(), QuietHome());
  const unsigned long w = x.WaitMapped(process.Pid(), 600, 30000, nullptr);
  if (!w) {
    state.SkipWithError("the window did not show");
    return false;
  }
  process.WaitIdle(quietMs, 15000);
  const ListArea list(x.Width(w), x.Height(w));
  const auto empty = x.Fingerprint(w, list.rowX, list.rowY, list.rowW, list.rowH);
  Clock::time_point t0;
  const bool shown = x.Drag(
      w, list.dropX, list.dropY, uriList,
      [&] {
        dropping(process);
        t0 = Clock::now();
      },
      [&] { return x.Fingerprint(w, list.rowX, list.rowY, list.rowW, list.rowH) != empty; }, timeoutMs);
  const double wallMs = realwindow::Ms(Clock::now() - t0);
  if (!shown) {
    state.SkipWithError("the rows were not painted");
    return false;
  }
  painted(process, wallMs);
  return true;
}

// "what = median of a / median of b = ratio (goal: at most goal) met|NOT MET", with the load.
inline void PrintRatio(const char* what, const std::vector<double>& a, const std::vector<double>& b, double goal) {
  const double ma = realwindow::Median(a), mb = realwindow::Median(b);
  if (ma < 0 || mb <= 0) {
    std::printf("RATIO %s: not measured\n", what);
    return;
  }
  const double ratio = ma / mb;
  // The fastest runs of each, beside the medians: the least touched by the machine's other work.
  const double best = *std::min_element(a.begin(), a.end()) / *std::min_element(b.begin(), b.end());
  std::printf("RATIO %s = %.1f ms / %.1f ms = %.2f (goal: at most %.2f) %s [medians of %zu and %zu; fastest "
              "runs %.2f; load %.2f]\n",
              what, ma, mb, ratio, goal, ratio <= goal ? "met" : "NOT MET", a.size(), b.size(), best, Load());
}

}  // namespace bench
