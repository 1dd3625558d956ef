// Shared set-up of the benchmarks: offscreen Qt, a throw-away application-data folder, the
// application object, and a reporter that keeps each run's time so that a ratio can be printed
// from the same run.
#pragma once
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/App.h"
#include "app/FileTypes.h"
#include "platform/Seams.h"
#include "platform/testing/Testing.h"
#include "support/TaggedMp3.h"

namespace bench {

inline String g_tempDir;

inline String TempDir() { return g_tempDir; }

inline void WriteFile(const String& path, const String& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

using Support::WriteTaggedMp3;

inline String Fixture(const String& name) { return String(VORLYN_FIXTURES) + "/" + name; }

// Offscreen Qt; everything the program writes goes to a temporary folder, never the user's.
inline void SetUp(int& argc, char** argv) {
  Testing::InitApplication(argc, argv);
  auto base = std::filesystem::temp_directory_path() / "vorlyn-bench-XXXXXX";
  String tmpl = base.string();
  g_tempDir = mkdtemp(tmpl.data());
  auto& h = Seams::Current();
  h.applicationDataRoot = g_tempDir + "/appdata";
  h.sharedPreferencesRoot = g_tempDir + "/shared";
  h.lockFolder = g_tempDir + "/lock";
  for (auto& d : {h.applicationDataRoot, h.sharedPreferencesRoot, h.lockFolder})
    std::filesystem::create_directories(d);
  h.messageBox = [](const String& m) { std::fprintf(stderr, "message: %s\n", m.c_str()); };
  h.showURL = [](const String&) {};
  auto app = std::make_shared<class App>();
  SetUpApplication(*app);
  Application::Register(app);
  myFileTypes::Init();
}

inline void TearDown() {
  for (auto& w : Window::OpenWindows()) w->Close();
  Testing::ProcessEvents();
  std::error_code ec;
  std::filesystem::remove_all(g_tempDir, ec);
}

// The console output as usual, and each run's real time per iteration (ns) by function name: the
// median of the repetitions where a benchmark is repeated, else its last run.
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal: a log or a pipe gets plain text.
  KeepingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred) continue;
      const String name = r.benchmark_name().substr(0, r.benchmark_name().find('/'));
      const double ns = r.GetAdjustedRealTime() * ToNs(r.time_unit);
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians[name] = ns;
      else if (r.run_type == Run::RT_Iteration)
        last[name] = ns;
    }
  }
  // The time (ns) that a goal is judged by; negative when the benchmark did not run.
  double Time(const String& name) const {
    if (auto m = medians.find(name); m != medians.end()) return m->second;
    if (auto l = last.find(name); l != last.end()) return l->second;
    return -1;
  }
  std::map<String, double> medians, last;

 private:
  static double ToNs(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1;
    }
  }
};

// Prints "name / floor = ratio (goal)" when both ran.
inline void PrintRatio(const KeepingReporter& r, const String& name, const String& floor, double goal) {
  const double a = r.Time(name), b = r.Time(floor);
  if (a < 0 || b <= 0) return;
  const double ratio = a / b;
  std::printf("RATIO %s / %s = %.2f ms / %.2f ms = %.2f (goal: at most %.2f) %s\n", name.c_str(),
              floor.c_str(), a / 1e6, b / 1e6, ratio, goal, ratio <= goal ? "met" : "NOT MET");
}

// Prints "name = time (goal: under limit)" when it ran.
inline void PrintLimit(const KeepingReporter& r, const String& name, double limitMs) {
  const double a = r.Time(name);
  if (a < 0) return;
  std::printf("TIME %s = %.2f ms (goal: under %.0f ms) %s\n", name.c_str(), a / 1e6, limitMs,
              a / 1e6 < limitMs ? "met" : "NOT MET");
}

// The reporter of the run under way, for the report step of Run.
inline const KeepingReporter* g_reporter = nullptr;

// Sets up, builds the data, runs the benchmarks, prints "name / floor" against its goal, then lets
// `report` print more and release what the benchmark holds before the window closes.
inline int Run(int argc, char** argv, void (*build)(), const String& name, const String& floor, double goal,
               void (*report)()) {
  SetUp(argc, argv);
  benchmark::Initialize(&argc, argv);
  build();
  KeepingReporter reporter;
  g_reporter = &reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatio(reporter, name, floor, goal);
  report();
  g_reporter = nullptr;
  TearDown();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
