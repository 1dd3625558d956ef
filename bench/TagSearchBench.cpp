// Reading the tags of a file that is not MP3 but may be one: an AIFF file of quiet 16-bit audio
// behind an ID3v2 tag whose size runs past its end, named .mp3. Quiet big-endian samples are full
// of bytes that look like an MPEG frame's sync, so the search for a first frame costs what its
// header checks cost. The floor is one search of the same first MiB, a bare loop over TagLib's
// frame header check on the file with no code of ours: the reader should search those bytes once.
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

String g_path;
std::vector<double> g_reader, g_floor;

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
  // An ID3v2.3 tag that says 4 KiB and holds 100 bytes of padding.
  const String tag = String("ID3\x03\0\0\0\0\x20\0", 10) + String(100, '\0');
  g_path = dir + "/quiet-aiff-behind-long-tag.mp3";
  std::ofstream(g_path, std::ios::binary) << tag << "FORM" << BigEndian32(static_cast<unsigned>(body.size())) << body;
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
  bool valid = true;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    TagLibFileRef ref{FolderItem(g_path)};
    valid = ref.IsValid();
    const auto t1 = Clock::now();
    state.SetIterationTime(Ms(t1 - t0) / 1e3);
    g_reader.push_back(Ms(t1 - t0));
  }
  if (valid) state.SkipWithError("read as audio");
}
BENCHMARK(BM_ReadTags)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(30);

void BM_OneSearch(benchmark::State& state) {
  long found = -1;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // TagLib's header check reads each candidate's header, and the next frame's, from the file.
    TagLib::FileStream stream(g_path.c_str(), true);
    HeaderFile file(&stream);
    const TagLib::ByteVector bytes = stream.readBlock(kSearched);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    found = -1;
    for (long i = 0; i + 1 < static_cast<long>(bytes.size()) && found < 0; ++i) {
      if (b[i] == 0xFF && b[i + 1] != 0xFF && (b[i + 1] & 0xE0) == 0xE0 && TagLib::MPEG::Header(&file, i, true).isValid())
        found = i;
    }
    const auto t1 = Clock::now();
    state.SetIterationTime(Ms(t1 - t0) / 1e3);
    g_floor.push_back(Ms(t1 - t0));
  }
  if (found >= 0) state.SkipWithError("a frame was found");
}
BENCHMARK(BM_OneSearch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(30);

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
  bench::PrintRatio("tags of a quiet AIFF behind a long ID3v2 tag, named .mp3 / one search of its first MiB",
                    g_reader, g_floor, kGoal);
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
