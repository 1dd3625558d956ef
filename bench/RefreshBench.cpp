// Rebuilding the rows of 100,000 tracks with filters, numbering and doubles on, against a plain
// loop that builds the same rows; adding 200 files to that list. What a window listing 100,000
// tracks holds in memory is measured on the real window, dropped in one real drag
// (WindowMemoryBench): in this process the drops' own test data would count with it.
#include <random>
#include <string_view>

#include "BenchSupport.h"
#include "mainwindow/MainWindow.h"
#include "platform/testing/TestingList.h"
#include "playlist/TrackItem.h"
#include "settings/Settings.h"

namespace {

constexpr int kTracks = 100000;
constexpr int kDistinctFiles = 2000;
constexpr int kAdded = 200;
constexpr double kRebuildGoal = 3.0;      // at most this many times the floor
constexpr double kAddGoalMs = 100;        // 200 files added to 100,000 rows, under this

const std::vector<String> kWordFilters = {
    "(Remastered)", "(Live)", "feat.", "ft.", "[Explicit]", "(Radio Edit)", "(Remix)", "(Demo)",
    "(Bonus Track)", "(Acoustic)", "(Mono)", "(Stereo)", "(Single Version)", "(Album Version)",
    "(Extended Mix)", "(Original Mix)", "(Clean)", "(Deluxe)", "(Instrumental)", "- Remastered"};
const std::vector<String> kSongFilters = {
    "karaoke", "ringtone", "sound effect", "white noise", "jingle", "intro only", "test tone",
    "commercial", "podcast", "audiobook", "interview", "skit", "silence", "outtake", "rehearsal",
    "sampler", "advert", "voicemail", "sweeper", "station id"};

struct Track {
  String artist, title;
};

// Typical library texts: a few filter words, some accents, a few songs a song filter drops.
Track MakeTrack(int i) {
  static const char* const artists[] = {"Ann Carver", "Die Ärzte", "Bo Lindqvist", "Håkon Ørsted",
                                        "Cleo Marsh", "The Night Ferry Orchestra", "Eda Quill", "Finn Oaks"};
  static const char* const words[] = {"Rain", "Glass", "Harbour", "Lights", "Copper", "Sky", "Winter",
                                      "Paper", "Moon", "Slow", "Tide", "Männer", "Ça va"};
  std::mt19937 rng(static_cast<unsigned>(i) * 2654435761u);
  Track t;
  t.artist = artists[rng() % 8];
  if (rng() % 5 == 0) t.artist += " feat. " + String(artists[rng() % 8]);
  t.title = String(words[rng() % 13]) + " " + words[rng() % 13] + " " + std::to_string(i);
  switch (rng() % 10) {
    case 0: t.title += " (Remastered)"; break;
    case 1: t.title += " (Live)"; break;
    case 2: t.title += " [Explicit]"; break;
    case 3: if (rng() % 10 == 0) t.title += " (Karaoke)"; break;
    default: break;
  }
  return t;
}

// The floor: the same rows from the same texts in a plain loop of std::string work that calls no
// code of the program. Its case folding is its own: ASCII letters and the Latin-1 capitals, all
// that the bench's texts hold (the rows are compared with the program's before anything is timed).
namespace plain {

struct Options {
  bool filters, numbers, doubles, artistFirst;
  std::vector<std::string> words, songs;
};

struct Row {
  std::string text;
  long long tag;
};

void Fold(std::string_view in, std::string& out) {
  out.assign(in.data(), in.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      const unsigned char d = static_cast<unsigned char>(out[i + 1]);
      if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 32);
      ++i;
    }
  }
}

bool Blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text with every word removed, each word once and in order, trimmed; `scratch` holds the
// result only when a word was found.
std::string_view Cut(const std::string& text, const std::vector<std::string>& words, std::string& scratch) {
  std::string_view current = text;
  for (const std::string& w : words) {
    if (w.empty() || current.find(w) == std::string_view::npos) continue;
    std::string out;
    size_t start = 0;
    for (size_t pos; (pos = current.find(w, start)) != std::string_view::npos; start = pos + w.size())
      out.append(current.substr(start, pos - start));
    out.append(current.substr(start));
    scratch.swap(out);
    current = scratch;
  }
  while (!current.empty() && Blank(current.front())) current.remove_prefix(1);
  while (!current.empty() && Blank(current.back())) current.remove_suffix(1);
  return current;
}

void BuildRows(const std::vector<Track>& tracks, const Options& o, std::vector<Row>& rows) {
  rows.clear();
  std::vector<std::string> songs;  // folded once per rebuild
  for (const std::string& f : o.songs) {
    if (f.empty()) continue;
    songs.emplace_back();
    Fold(f, songs.back());
  }
  std::string foldedArtist, foldedTitle, cutArtist, cutTitle, line, previous, a, b;
  long long number = 1;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const Track& t = tracks[i];
    std::string_view artist = t.artist, title = t.title;
    if (o.filters) {
      Fold(t.artist, foldedArtist);
      Fold(t.title, foldedTitle);
      bool drop = false;
      for (const std::string& f : songs)
        if (foldedArtist.find(f) != std::string::npos || foldedTitle.find(f) != std::string::npos) {
          drop = true;
          break;
        }
      if (drop) continue;
      artist = Cut(t.artist, o.words, cutArtist);
      title = Cut(t.title, o.words, cutTitle);
    }
    line.clear();
    line.append(o.artistFirst ? artist : title).append(" - ").append(o.artistFirst ? title : artist);
    if (o.doubles && line.size() == previous.size()) {
      // This fold keeps the byte length, so only lines of one length can be equal.
      Fold(line, a);
      Fold(previous, b);
      if (a == b) continue;
    }
    previous.swap(line);
    rows.push_back({o.numbers ? std::to_string(number++) + ". " + previous : previous, static_cast<long long>(i)});
  }
}

}  // namespace plain

struct World {
  std::shared_ptr<class MainWindow> w;
  std::vector<Track> tracks;  // what the items hold, for the floor
  plain::Options options;     // the settings, as the floor reads them
  std::vector<String> added;  // the files of one more drop
};

World& TheWorld() {
  static World world;
  return world;
}

void Build() {
  auto& world = TheWorld();
  // 2,000 distinct files, dropped 50 times over: 100,000 items. Every 25th track repeats the one
  // before it, so the doubles test has doubles to hide.
  std::vector<String> files;
  std::vector<Track> distinct;
  for (int i = 0; i < kDistinctFiles; ++i) {
    distinct.push_back(MakeTrack(i));
    files.push_back(bench::TempDir() + "/music/" + std::to_string(i) + ".mp3");
    bench::WriteTaggedMp3(files.back(), distinct.back().artist, distinct.back().title);
  }
  std::vector<int> order;
  for (int i = 0; i < kTracks; ++i) order.push_back((i % 25 == 24) ? (i - 1) % kDistinctFiles : i % kDistinctFiles);
  auto drop = std::make_unique<std::vector<String>>();
  for (int f : order) drop->push_back(files[f]);

  world.w = MainWindow();
  Testing::ProcessEvents();
  auto s = world.w->SettingsRecord();
  s->UseFilters = true;
  s->AddIndexNumbers = true;
  s->IgnoreBackToBackDoubles = true;
  s->TagFormat = "artist - title";
  s->WordFilters = kWordFilters;
  s->SongFilters = kSongFilters;
  world.options = {true, true, true, true, kWordFilters, kSongFilters};
  Testing::DropFiles(*world.w->ItemsListbox(), *drop);
  Testing::ProcessEvents();
  drop.reset();
  for (int f : order) world.tracks.push_back(distinct[f]);
  for (int i = 0; i < kAdded; ++i) world.added.push_back(files[(i * 7) % kDistinctFiles]);

  // The benchmark is only worth something if both sides build the same rows.
  auto list = world.w->ItemsListbox();
  std::vector<plain::Row> floor;
  plain::BuildRows(world.tracks, world.options, floor);
  bool same = static_cast<int64>(floor.size()) == list->ListCount();
  for (int64 r = 0; same && r < list->ListCount(); ++r)
    same = floor[r].text == list->Cell(r, 0) && floor[r].tag == list->RowTagAt(r).IntegerValue();
  if (!same || world.w->Items().size() != static_cast<size_t>(kTracks)) {
    std::fprintf(stderr, "the rows differ from the floor's (%zu vs %lld rows)\n", floor.size(),
                 static_cast<long long>(list->ListCount()));
    std::exit(1);
  }
  std::printf("rows shown: %lld of %d items\n", static_cast<long long>(list->ListCount()), kTracks);
}

void BM_RefreshListbox(benchmark::State& state) {
  auto& world = TheWorld();
  for (auto _ : state) {
    world.w->RefreshListbox();
    Testing::ProcessEvents();  // the view catches up and paints, as after every real rebuild
  }
  state.counters["rows"] = static_cast<double>(world.w->ItemsListbox()->ListCount());
}
BENCHMARK(BM_RefreshListbox)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);

void BM_FloorRows(benchmark::State& state) {
  auto& world = TheWorld();
  std::vector<plain::Row> rows;
  for (auto _ : state) {
    plain::BuildRows(world.tracks, world.options, rows);
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_FloorRows)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);

// A drop of 200 files onto the list of 100,000 rows, until the rows are on screen. Each drop
// stays in the list, so the last one lands on 102,000 items.
void BM_Add200To100000(benchmark::State& state) {
  auto& world = TheWorld();
  auto list = world.w->ItemsListbox();
  for (auto _ : state) {
    Testing::DropFiles(*list, world.added);
    Testing::ProcessEvents();
  }
  state.counters["rows"] = static_cast<double>(list->ListCount());
}
BENCHMARK(BM_Add200To100000)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  return bench::Run(argc, argv, Build, "BM_RefreshListbox", "BM_FloorRows", kRebuildGoal, [] {
    auto& world = TheWorld();
    bench::PrintLimit(*bench::g_reporter, "BM_Add200To100000", kAddGoalMs);
    world.w.reset();
  });
}
