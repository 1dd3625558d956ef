// Reading the tags of a file that is not MP3 but may be one, where quiet 16-bit big-endian
// samples are full of bytes that look like an MPEG frame's sync, so the search for a first frame
// costs what its header checks cost. Two files:
// - an AIFF file behind an ID3v2 tag whose size runs past its end, named .mp3;
// - an AIFF file cut short behind an ID3v2 tag with text, named .aiff: its mark stands behind
//   the tag, its reader finds no audio, and only a frame would make it MP3.
// The floor is one search of the same first MiB behind the tag, a bare loop over TagLib's frame
// header check on the file with no code of ours: the reader should search those bytes once.
#include <taglib/tfile.h>  // before mpegheader.h, which does not include what it uses
#include <taglib/mpegheader.h>
#include <taglib/tfilestream.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "BenchReport.h"
#include "platform/Files.h"
#include "platform/TagReader.h"

namespace {

using realwindow::Clock;
using realwindow::Ms;

constexpr double kGoal = 1.5;  // a second search of the same bytes makes it about 2.4
constexpr long kSearched = 1L << 20;  // what the reader searches for a first frame

struct Set {
  const char* what = "";
  String path;
  long tagEnd = 0;  // where the search for a first frame starts
  std::vector<double> reader, floor;
};
Set g_sets[2];

String BigEndian32(unsigned n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
}

void Build(const String& dir) {
  // 2 MiB of samples within +-40 of silence: negative ones start with 0xFF.
  std::mt19937 random(1);
  std::uniform_int_distribution<int> quiet(-40, 40);
  String samples(2u << 20, '\0');
  for (size_t i = 0; i < samples.size(); i += 2) {
    const auto s = static_cast<unsigned short>(quiet(random));
    samples[i] = static_cast<char>(s >> 8);
    samples[i + 1] = static_cast<char>(s);
  }
  // COMM: mono, frames, 16 bits, 44100 Hz as an 80-bit float.
  const String comm = String("\0\x01", 2) + BigEndian32(static_cast<unsigned>(samples.size() / 2)) +
                      String("\0\x10\x40\x0e\xac\x44\0\0\0\0\0\0", 12);
  const String ssnd = String(8, '\0') + samples;
  const String body = "AIFF" + String("COMM") + BigEndian32(static_cast<unsigned>(comm.size())) + comm + "SSND" +
                      BigEndian32(static_cast<unsigned>(ssnd.size())) + ssnd;
  const String aiff = "FORM" + BigEndian32(static_cast<unsigned>(body.size())) + body;

  // An ID3v2.3 tag that says 4 KiB and holds 100 bytes of padding.
  const String longTag = String("ID3\x03\0\0\0\0\x20\0", 10) + String(100, '\0');
  g_sets[0].what = "tags of a quiet AIFF behind a long ID3v2 tag, named .mp3 / one search of its first MiB";
  g_sets[0].path = dir + "/quiet-aiff-behind-long-tag.mp3";
  g_sets[0].tagEnd = 10 + (0x20 << 7);
  std::ofstream(g_sets[0].path, std::ios::binary) << longTag << aiff;

  // An ID3v2.4 tag with an artist, then the first 1.5 MiB of the AIFF file.
  const String tag = String("ID3\x04\0\0\0\0\0\x0e", 10) + String("TPE1\0\0\0\x04\0\0\x03" "Art", 14);
  g_sets[1].what = "tags of a quiet AIFF cut short behind an ID3v2 tag with text / one search of its first MiB";
  g_sets[1].path = dir + "/quiet-aiff-cut-behind-tag.aiff";
  g_sets[1].tagEnd = static_cast<long>(tag.size());
  std::ofstream(g_sets[1].path, std::ios::binary) << tag << aiff.substr(0, 3u << 19);
}

// Lets TagLib's frame header check read the file.
class HeaderFile : public TagLib::File {
 public:
  explicit HeaderFile(TagLib::IOStream* stream) : TagLib::File(stream) {}
  TagLib::Tag* tag() const override { return nullptr; }
  TagLib::AudioProperties* audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

void BM_ReadTags(benchmark::State& state) {
  Set& set = g_sets[state.range(0)];
  bool valid = true;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    TagLibFileRef ref{FolderItem(set.path)};
    valid = ref.IsValid();
    const auto t1 = Clock::now();
    state.SetIterationTime(Ms(t1 - t0) / 1e3);
    set.reader.push_back(Ms(t1 - t0));
  }
  if (valid) state.SkipWithError("read as audio");
}
BENCHMARK(BM_ReadTags)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(30);

void BM_OneSearch(benchmark::State& state) {
  Set& set = g_sets[state.range(0)];
  long found = -1;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // TagLib's header check reads each candidate's header, and the next frame's, from the file.
    TagLib::FileStream stream(set.path.c_str(), true);
    HeaderFile file(&stream);
    stream.seek(set.tagEnd);
    const TagLib::ByteVector bytes = stream.readBlock(kSearched);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    found = -1;
    for (long i = 0; i + 1 < static_cast<long>(bytes.size()) && found < 0; ++i) {
      if (b[i] == 0xFF && b[i + 1] != 0xFF && (b[i + 1] & 0xE0) == 0xE0 &&
          TagLib::MPEG::Header(&file, set.tagEnd + i, true).isValid())
        found = i;
    }
    const auto t1 = Clock::now();
    state.SetIterationTime(Ms(t1 - t0) / 1e3);
    set.floor.push_back(Ms(t1 - t0));
  }
  if (found >= 0) state.SkipWithError("a frame was found");
}
BENCHMARK(BM_OneSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(30);

}  // namespace

int main(int argc, char** argv) {
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  char tmpl[] = "/tmp/vorlyn-tagsearch-XXXXXX";
  const String dir = ::mkdtemp(tmpl);
  Build(dir);
  benchmark::RunSpecifiedBenchmarks();
  for (const Set& set : g_sets) bench::PrintRatio(set.what, set.reader, set.floor, kGoal);
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
