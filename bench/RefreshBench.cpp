// Rebuilding the rows of 100,000 tracks with filters, numbering and doubles on, against a plain
// loop that builds the same row texts; and what a window listing them holds in memory.
#include <malloc.h>

#include <random>

#include "BenchSupport.h"
#include "mainwindow/MainWindow.h"
#include "platform/Text.h"
#include "platform/testing/TestingList.h"
#include "playlist/TrackItem.h"
#include "settings/Settings.h"

namespace {

constexpr int kTracks = 100000;
constexpr int kDistinctFiles = 2000;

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

struct World {
  std::shared_ptr<class MainWindow> w;
  std::vector<Track> tracks;  // what the items hold, for the floor
  long rssEmptyKB = 0, rssFullKB = 0, hwmEmptyKB = 0, hwmFullKB = 0, liveEmptyKB = 0, liveFullKB = 0;
};

World& TheWorld() {
  static World world;
  return world;
}

// The same texts as the rows, built the plainest way: the same text helpers, no list, no items.
std::vector<String> FloorRows(const std::vector<Track>& tracks, const Settings& s) {
  std::vector<String> rows;
  rows.reserve(tracks.size());
  String previous, line;
  int64 number = 1;
  const bool artistFirst = Text::EqualsCI(s.TagFormat, "artist - title");
  auto cut = [&](String text) {
    for (const String& f : s.WordFilters)
      if (!f.empty() && text.find(f) != String::npos) text = Text::ReplaceAll(text, f, "");
    return Text::Trim(text);
  };
  auto keep = [&](const String& text) {
    for (const String& f : s.SongFilters)
      if (!f.empty() && Text::IndexOfCI(text, f) >= 0) return false;
    return true;
  };
  for (const Track& t : tracks) {
    String artist = t.artist, title = t.title;
    if (s.UseFilters) {
      if (!keep(artist) || !keep(title)) continue;
      artist = cut(std::move(artist));
      title = cut(std::move(title));
    }
    line.clear();
    line.append(artistFirst ? artist : title).append(" - ").append(artistFirst ? title : artist);
    if (s.IgnoreBackToBackDoubles && Text::EqualsCI(line, previous)) continue;
    previous = line;
    rows.push_back(s.AddIndexNumbers ? Text::Str(number++) + ". " + line : line);
  }
  return rows;
}

void Build() {
  auto& world = TheWorld();
  world.w = MainWindow();
  Testing::ProcessEvents();
  world.rssEmptyKB = bench::ProcStatusKB("VmRSS");
  world.hwmEmptyKB = bench::ProcStatusKB("VmHWM");
  malloc_trim(0);
  world.liveEmptyKB = bench::ProcStatusKB("VmRSS");

  // 2,000 distinct files, dropped 50 times over: 100,000 items. Every 25th track repeats the one
  // before it, so the doubles test has doubles to hide.
  std::vector<String> files;
  std::vector<Track> distinct;
  for (int i = 0; i < kDistinctFiles; ++i) {
    distinct.push_back(MakeTrack(i));
    files.push_back(bench::TempDir() + "/music/" + std::to_string(i) + ".mp3");
    bench::WriteTaggedMp3(files.back(), distinct.back().artist, distinct.back().title);
  }
  std::vector<String> drop;
  for (int i = 0; i < kTracks; ++i) {
    int f = (i % 25 == 24) ? (i - 1) % kDistinctFiles : i % kDistinctFiles;
    drop.push_back(files[f]);
    world.tracks.push_back(distinct[f]);
  }
  auto s = world.w->SettingsRecord();
  s->UseFilters = true;
  s->AddIndexNumbers = true;
  s->IgnoreBackToBackDoubles = true;
  s->TagFormat = "artist - title";
  s->WordFilters = kWordFilters;
  s->SongFilters = kSongFilters;
  Testing::DropFiles(*world.w->ItemsListbox(), drop);
  Testing::ProcessEvents();
  world.rssFullKB = bench::ProcStatusKB("VmRSS");
  world.hwmFullKB = bench::ProcStatusKB("VmHWM");
  // What the window holds once the drop's own buffers are given back.
  malloc_trim(0);
  world.liveFullKB = bench::ProcStatusKB("VmRSS");

  // The benchmark is only worth something if both sides build the same rows.
  auto list = world.w->ItemsListbox();
  auto floor = FloorRows(world.tracks, *s);
  bool same = static_cast<int64>(floor.size()) == list->ListCount();
  for (int64 r = 0; same && r < list->ListCount(); ++r) same = floor[r] == list->Cell(r, 0);
  if (!same || world.w->Items().size() != static_cast<size_t>(kTracks)) {
    std::fprintf(stderr, "the rows differ from the floor's texts (%zu vs %lld rows)\n", floor.size(),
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
BENCHMARK(BM_RefreshListbox)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FloorRowTexts(benchmark::State& state) {
  auto& world = TheWorld();
  const auto& s = *world.w->SettingsRecord();
  for (auto _ : state) {
    auto rows = FloorRows(world.tracks, s);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_FloorRowTexts)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  return bench::Run(argc, argv, Build, "BM_RefreshListbox", "BM_FloorRowTexts", 3.0, [] {
    auto& world = TheWorld();
    std::printf(
        "MEMORY window with %d tracks vs empty window: VmRSS +%.1f MB, VmHWM +%.1f MB, held after malloc_trim "
        "+%.1f MB (goal: under 100 MB)\n",
        kTracks, (world.rssFullKB - world.rssEmptyKB) / 1024.0, (world.hwmFullKB - world.hwmEmptyKB) / 1024.0,
        (world.liveFullKB - world.liveEmptyKB) / 1024.0);
    world.w.reset();
  });
}
