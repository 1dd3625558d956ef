// Taking 2,000 dropped files through the list's drop against reading the same files' tags in a
// bare loop with the platform's tag reader.
#include "BenchSupport.h"
#include "controls/CustomIconButton.h"
#include "mainwindow/MainWindow.h"
#include "platform/TagReader.h"
#include "playlist/TrackItem.h"

namespace {

constexpr int kFiles = 2000;

std::shared_ptr<class MainWindow> g_window;
std::vector<String> g_paths;

void Build() {
  const char* const fixtures[] = {"tagged.mp3", "tagged.mp4", "tagged.m4a", "id3.wav",
                                  "tagged.aif", "tagged.aiff", "tagged.ogg"};
  const String dir = bench::TempDir() + "/intake";
  std::filesystem::create_directories(dir);
  for (int i = 0; i < kFiles; ++i) {
    const String fixture = fixtures[i % 7];
    const String target = dir + "/" + std::to_string(i) + "-" + fixture;
    std::filesystem::copy_file(bench::Fixture(fixture), target);
    g_paths.push_back(target);
  }
  g_window = MainWindow();
  Testing::ProcessEvents();
}

void BM_DropFiles(benchmark::State& state) {
  auto list = g_window->ItemsListbox();
  auto clear = g_window->ClearButton();
  for (auto _ : state) {
    state.PauseTiming();
    g_window->ClearButton_Action(*clear);
    Testing::ProcessEvents();
    state.ResumeTiming();
    Testing::DropFiles(*list, g_paths);
    Testing::ProcessEvents();
  }
  if (g_window->Items().size() != static_cast<size_t>(kFiles)) state.SkipWithError("not every file was taken");
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_DropFiles)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_BareTagReads(benchmark::State& state) {
  std::vector<std::pair<String, String>> texts;
  texts.reserve(kFiles);
  for (auto _ : state) {
    texts.clear();
    for (const String& path : g_paths) {
      TagLibFileRef ref{FolderItem(path)};
      auto tag = ref.tags();
      texts.emplace_back(tag->Artist, tag->Title);
    }
    benchmark::DoNotOptimize(texts.data());
  }
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_BareTagReads)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  return bench::Run(argc, argv, Build, "BM_DropFiles", "BM_BareTagReads", 1.15, [] { g_window.reset(); });
}
