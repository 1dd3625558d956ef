// Taking 2,000 dropped files through a real drop on the list (tags read, rows rebuilt and laid
// out) against the floor: a bare loop of TagLib's file reference over the same files, which is
// what any program must at least do to read their tags. The floor uses no code of ours.
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include "BenchSupport.h"
#include "mainwindow/MainWindow.h"
#include "playlist/TrackItem.h"

namespace {

constexpr int kFiles = 2000;
constexpr int kRepetitions = 5;

std::shared_ptr<class MainWindow> g_window;
std::vector<String> g_paths;
std::vector<String> g_uris;  // what the drag source offers, made before the drag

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
  g_uris = Testing::FileURIs(g_paths);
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
    Testing::DropURIs(*list, g_uris);
    Testing::ProcessEvents();  // the rows on screen
  }
  if (g_window->Items().size() != static_cast<size_t>(kFiles)) state.SkipWithError("not every file was taken");
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_DropFiles)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(kRepetitions);

void BM_BareTagLib(benchmark::State& state) {
  std::vector<std::pair<String, String>> texts;
  texts.reserve(kFiles);
  for (auto _ : state) {
    texts.clear();
    for (const String& path : g_paths) {
      TagLib::FileRef ref(path.c_str(), false);
      if (const TagLib::Tag* tag = ref.isNull() ? nullptr : ref.tag())
        texts.emplace_back(tag->artist().to8Bit(true), tag->title().to8Bit(true));
    }
    benchmark::DoNotOptimize(texts.data());
  }
  if (texts.size() != static_cast<size_t>(kFiles)) state.SkipWithError("not every file was read");
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_BareTagLib)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  // The repetitions of both run in turns, so that a change in the machine's load lands on both.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  return bench::Run(count, args.data(), Build, "BM_DropFiles", "BM_BareTagLib", 1.15, [] { g_window.reset(); });
}
