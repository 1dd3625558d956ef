#include "TagReader.h"

#include <taglib/aifffile.h>
#include <taglib/apetag.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegheader.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/tag.h>
#include <taglib/tdebuglistener.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <errno.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Text.h"

namespace {

// How far into a file's audio data the MPEG and Ogg readers may search for their first frame or
// page. TagLib's own search runs to the end of the file: minutes for a large file that is not
// audio at all. Real audio starts within a few bytes.
constexpr long kSearchedBytes = 1L << 20;

// TagLib reports unreadable files on stderr; a broken file in a drop is not worth that noise.
class SilentListener : public TagLib::DebugListener {
 public:
  void printMessage(const TagLib::String&) override {}
};

// ---------------------------------------------------------------------------------------------
// Text decoding

// Length of the well-formed UTF-8 sequence at s[0] (of n bytes), 0 when it is not one.
size_t Utf8SequenceLength(const unsigned char* s, size_t n) {
  const unsigned char c = s[0];
  if (c < 0x80) return 1;
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) len = 2;
  else if (c == 0xE0) len = 3, lo = 0xA0;
  else if (c == 0xED) len = 3, hi = 0x9F;  // no surrogates
  else if (c >= 0xE1 && c <= 0xEF) len = 3;
  else if (c == 0xF0) len = 4, lo = 0x90;
  else if (c == 0xF4) len = 4, hi = 0x8F;  // nothing past U+10FFFF
  else if (c >= 0xF1 && c <= 0xF3) len = 4;
  else return 0;
  if (n < len || s[1] < lo || s[1] > hi) return 0;
  for (size_t i = 2; i < len; ++i)
    if ((s[i] & 0xC0) != 0x80) return 0;
  return len;
}

// The bytes up to the first NUL (text fields of RIFF and AIFF chunks are NUL-terminated or padded).
String UpToNul(const char* data, size_t size) {
  const void* nul = std::memchr(data, 0, size);
  return String(data, nul ? static_cast<const char*>(nul) - data : size);
}

bool IsUtf8(const String& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  for (size_t i = 0, n = s.size(); i < n;) {
    const size_t len = Utf8SequenceLength(p + i, n - i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// UTF-8 as it stands; otherwise the Windows code page (1252), which is what Windows tools write
// into RIFF INFO lists and what old Mac and Windows tools put into AIFF text chunks.
String Utf8OrWindows1252(const String& bytes) {
  if (IsUtf8(bytes)) return bytes;
  // 0x80 to 0x9F; the five codes that 1252 leaves free stay the C1 controls of the same value.
  static const char16_t k80[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  String out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) out += Text::Chr(c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : char32_t(c));
  return out;
}

// The well-formed parts of the text, each ill-formed byte replaced by U+FFFD.
String Utf8KeepingValidParts(const char* data, size_t size) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  String out;
  out.reserve(size);
  for (size_t i = 0; i < size;) {
    const size_t len = Utf8SequenceLength(p + i, size - i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(data + i, len);
      i += len;
    }
  }
  return out;
}

class InfoText : public TagLib::RIFF::Info::StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override {
    return TagLib::String(Utf8OrWindows1252(UpToNul(data.data(), data.size())), TagLib::String::UTF8);
  }
};

void SetUpTagLib() {
  static SilentListener listener;
  static InfoText infoText;
  static const bool once = (TagLib::setDebugListener(&listener),
                            TagLib::RIFF::Info::Tag::setStringHandler(&infoText), true);
  (void)once;
}

String Text(const TagLib::String& s) { return s.to8Bit(true); }

// ---------------------------------------------------------------------------------------------
// Tag fields

enum class Field { Artist, Title };

// Several values of one field (ID3v2.4 lists, repeated Vorbis fields), set apart visibly as the
// ID3v2.3 convention does.
String Joined(const TagLib::StringList& values) {
  String out;
  for (const auto& v : values) {
    if (v.isEmpty()) continue;
    if (!out.empty()) out += " / ";
    out += Text(v);
  }
  return out;
}

String FromID3v2(const TagLib::ID3v2::Tag& tag, Field f) {
  const auto& frames = tag.frameListMap();
  const auto it = frames.find(f == Field::Artist ? "TPE1" : "TIT2");
  if (it == frames.end() || it->second.isEmpty()) return {};
  const TagLib::ID3v2::Frame* frame = it->second.front();
  if (const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame))
    return Joined(text->fieldList());
  return Text(frame->toString());
}

String FromXiph(const TagLib::Ogg::XiphComment& tag, Field f) {
  const auto& fields = tag.fieldListMap();
  const auto it = fields.find(f == Field::Artist ? "ARTIST" : "TITLE");
  return it == fields.end() ? String() : Joined(it->second);
}

String FromMP4(const TagLib::MP4::Tag& tag, Field f) {
  const TagLib::String key = f == Field::Artist ? "\251ART" : "\251nam";
  return tag.contains(key) ? Joined(tag.item(key).toStringList()) : String();
}

String FromAPE(const TagLib::APE::Tag& tag, Field f) {
  const auto& items = tag.itemListMap();
  const auto it = items.find(f == Field::Artist ? "ARTIST" : "TITLE");
  return it == items.end() ? String() : Joined(it->second.values());
}

String FieldOf(const TagLib::Tag* tag, Field f) {
  if (!tag) return {};
  if (const auto* id3 = dynamic_cast<const TagLib::ID3v2::Tag*>(tag)) return FromID3v2(*id3, f);
  if (const auto* xiph = dynamic_cast<const TagLib::Ogg::XiphComment*>(tag)) return FromXiph(*xiph, f);
  if (const auto* mp4 = dynamic_cast<const TagLib::MP4::Tag*>(tag)) return FromMP4(*mp4, f);
  if (const auto* ape = dynamic_cast<const TagLib::APE::Tag*>(tag)) return FromAPE(*ape, f);
  return Text(f == Field::Artist ? tag->artist() : tag->title());
}

// The tags of a file in the order in which TagLib's file reference consults them, each field
// taken from the first that holds it. A WAV file's reference shows only its ID3 chunk; its
// RIFF INFO list comes after it here.
std::vector<const TagLib::Tag*> TagsOf(TagLib::File& file) {
  using Tags = std::vector<const TagLib::Tag*>;
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(&file))
    return Tags{mpeg->ID3v2Tag(), mpeg->APETag(), mpeg->ID3v1Tag()};
  if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(&file))
    return Tags{flac->xiphComment(), flac->ID3v2Tag(), flac->ID3v1Tag()};
  if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(&file)) {
    const TagLib::Tag* id3 = wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr;
    const TagLib::Tag* info = wav->hasInfoTag() ? wav->InfoTag() : nullptr;
    return Tags{id3, info};
  }
  return Tags{file.tag()};
}

String FirstOf(const std::vector<const TagLib::Tag*>& tags, Field f) {
  for (const TagLib::Tag* t : tags) {
    String s = FieldOf(t, f);
    if (!s.empty()) return s;
  }
  return {};
}

// TagLib drops a Vorbis comment value that is not valid UTF-8. Its bytes are still in the comment
// packet: keep their valid part.
String DamagedVorbisField(TagLib::Ogg::Vorbis::File& file, Field f) {
  const TagLib::ByteVector packet = file.packet(1);  // "\3vorbis", vendor, count, fields
  const char* const key = f == Field::Artist ? "ARTIST=" : "TITLE=";
  const size_t keyLength = std::strlen(key);
  size_t pos = 7;
  if (packet.size() < pos + 4) return {};
  pos += 4 + packet.toUInt(static_cast<unsigned int>(pos), false);
  if (packet.size() < pos + 4) return {};
  const unsigned int count = packet.toUInt(static_cast<unsigned int>(pos), false);
  pos += 4;
  TagLib::StringList values;
  for (unsigned int i = 0; i < count && pos + 4 <= packet.size(); ++i) {
    const size_t length = packet.toUInt(static_cast<unsigned int>(pos), false);
    pos += 4;
    if (length > packet.size() - pos) break;
    const char* field = packet.data() + pos;
    pos += length;
    if (length < keyLength || strncasecmp(field, key, keyLength) != 0) continue;
    values.append(TagLib::String(Utf8KeepingValidParts(field + keyLength, length - keyLength), TagLib::String::UTF8));
  }
  return Joined(values);
}

// An AIFF file's own text chunks, "NAME" (the title) and "AUTH" (the author), for files that
// carry no ID3 chunk with those fields.
String AiffTextChunk(TagLib::IOStream& stream, Field f) {
  const TagLib::ByteVector wanted = f == Field::Artist ? "AUTH" : "NAME";
  stream.seek(0);
  const TagLib::ByteVector head = stream.readBlock(12);
  if (head.size() < 12 || !head.startsWith("FORM")) return {};
  const long end = std::min<long>(stream.length(), 8L + head.toUInt(4U, true));
  for (long pos = 12; pos + 8 <= end;) {
    stream.seek(pos);
    const TagLib::ByteVector chunk = stream.readBlock(8);
    if (chunk.size() < 8) break;
    // Like TagLib's own chunk walk, stop at the first name that is not a chunk name.
    if (!std::all_of(chunk.begin(), chunk.begin() + 4, [](char c) { return c >= 0x20 && c <= 0x7E; })) break;
    const long size = chunk.toUInt(4U, true);
    if (chunk.mid(0, 4) == wanted) {
      const TagLib::ByteVector text = stream.readBlock(static_cast<unsigned long>(std::min(size, end - pos - 8)));
      return Utf8OrWindows1252(UpToNul(text.data(), text.size()));
    }
    pos += 8 + size + (size & 1);
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// Whether the file holds audio, with a bounded search

// Lets TagLib's MPEG frame header test read from any stream.
class AdapterFile : public TagLib::File {
 public:
  explicit AdapterFile(TagLib::IOStream* stream) : TagLib::File(stream) {}
  TagLib::Tag* tag() const override { return nullptr; }
  TagLib::AudioProperties* audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

struct MpegSearch {
  bool frame = false;    // a valid MPEG frame begins in the searched bytes
  bool id3Mark = false;  // so may an ID3v2 tag
};

// Searches the kSearchedBytes from `from` as TagLib's MPEG reader would (a frame header counts when
// the next frame's header follows it), only faster and never further.
MpegSearch SearchMpeg(TagLib::IOStream& stream, long from) {
  constexpr long kBlock = 16 * 1024;
  AdapterFile adapter(&stream);
  MpegSearch found;
  // Blocks overlap by three bytes, so that no mark or frame sync is cut in two.
  for (long start = from; start < from + kSearchedBytes; start += kBlock - 3) {
    stream.seek(start);
    const TagLib::ByteVector block = stream.readBlock(kBlock);
    if (block.find("ID3") >= 0) found.id3Mark = true;
    const auto* data = reinterpret_cast<const unsigned char*>(block.data());
    const size_t n = block.size();
    for (size_t i = 0; i + 1 < n; ++i) {
      const void* sync = std::memchr(data + i, 0xFF, n - 1 - i);
      if (!sync) break;
      i = static_cast<size_t>(static_cast<const unsigned char*>(sync) - data);
      const unsigned char next = data[i + 1];
      if (next != 0xFF && (next & 0xE0) == 0xE0 &&
          TagLib::MPEG::Header(&adapter, start + static_cast<long>(i), true).isValid()) {
        found.frame = true;
        return found;
      }
    }
    if (n < static_cast<size_t>(kBlock)) break;  // the end of the file
  }
  return found;
}

bool StartsWith(TagLib::IOStream& stream, const char* mark) {
  stream.seek(0);
  return stream.readBlock(static_cast<unsigned long>(std::strlen(mark))) == TagLib::ByteVector(mark);
}

// A read-only stream over an open descriptor, under the file's path so that TagLib's file
// reference can pick a reader by the name's extension (when the name is hidden, only the content
// decides). TagLib's own file stream goes through stdio, where every seek, and the length asked
// at every read, is a system call; here a seek only moves a position and a read is one pread.
// It can show the file from an offset on, as if the file began there: a container behind an
// ID3v2 tag is then read by a reader that expects it at the start.
class DescriptorStream : public TagLib::IOStream {
 public:
  // Takes fd over; length is the file's size when it was opened.
  DescriptorStream(int fd, const char* name, long length) : fd_(fd), name_(name), length_(length) {}
  ~DescriptorStream() override { ::close(fd_); }
  DescriptorStream(const DescriptorStream&) = delete;
  DescriptorStream& operator=(const DescriptorStream&) = delete;

  void HideName() { name_ = ""; }
  // From here on the file's bytes from `offset` (at most its size) are the whole stream.
  void StartAt(long offset) {
    start_ = std::clamp(offset, 0L, length_);
    position_ = 0;
  }

  TagLib::FileName name() const override { return name_; }
  TagLib::ByteVector readBlock(unsigned long length) override {
    // Never more than the file holds: sizes in a damaged file can be anything.
    const long available = length_ - start_;
    if (position_ >= available) return {};
    length = std::min(length, static_cast<unsigned long>(available - position_));
    TagLib::ByteVector block(static_cast<unsigned int>(length));
    const off_t from = static_cast<off_t>(start_ + position_);
    size_t got = 0;
    while (got < block.size()) {
      const ssize_t n = ::pread(fd_, block.data() + got, block.size() - got, from + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    block.resize(static_cast<unsigned int>(got));
    position_ += static_cast<long>(got);
    return block;
  }
  void writeBlock(const TagLib::ByteVector&) override {}
  void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
  void removeBlock(unsigned long, unsigned long) override {}
  bool readOnly() const override { return true; }
  bool isOpen() const override { return true; }
  void seek(long offset, Position p = Beginning) override {
    const long base = p == Beginning ? 0 : p == Current ? position_ : length_ - start_;
    long target;
    // As a failed fseek: a position before the start, or out of range, moves nothing.
    if (!__builtin_add_overflow(base, offset, &target) && target >= 0) position_ = target;
  }
  long tell() const override { return position_; }
  long length() override { return length_ - start_; }
  void truncate(long) override {}

 private:
  const int fd_;
  const char* name_;
  const long length_;
  long start_ = 0;
  long position_ = 0;
};

bool HasExtension(const String& path, const char* ext) {
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  if (dot == String::npos || (slash != String::npos && dot < slash)) return false;
  return strcasecmp(path.c_str() + dot + 1, ext) == 0;
}

// Opens a regular file for reading, with its size; -1 for anything else. A pipe or a device
// would block the open or never end, so the file is opened without waiting and judged by what was
// opened.
int OpenRegularFile(const String& path, long& size) {
  // A NUL (a dropped address may spell one as %00) would end the name early: such a path names
  // no file, not the one before it.
  if (path.empty() || path.find('\0') != String::npos) return -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  size = static_cast<long>(st.st_size);
  return fd;
}

// ---------------------------------------------------------------------------------------------
// Which reader: what the first bytes say, then the name

// A container that a file's first bytes name. A name can be wrong (a WAV file named .ogg, an MP3
// named .wav); these marks are not.
enum class Container { None, Wav, Aiff, Mp4, Mpeg, Ogg, Flac };

// The container whose mark begins these bytes; None for any other bytes.
Container MarkOf(const TagLib::ByteVector& bytes) {
  const auto at = [&](unsigned int offset, const char* mark) {
    return bytes.containsAt(TagLib::ByteVector(mark), offset);
  };
  if (at(0, "RIFF") && at(8, "WAVE")) return Container::Wav;
  if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC"))) return Container::Aiff;
  if (at(4, "ftyp")) return Container::Mp4;
  if (at(0, "OggS")) return Container::Ogg;
  if (at(0, "fLaC")) return Container::Flac;
  return Container::None;
}

// The size of the ID3v2 tag whose header this is, with its footer when the flags announce one;
// 0 when the size is not the 7-bits-a-byte number a tag's header holds.
long ID3v2TagSize(const TagLib::ByteVector& header) {
  long size = 0;
  for (unsigned int i = 6; i < 10; ++i) {
    const auto byte = static_cast<unsigned char>(header[i]);
    if (byte & 0x80) return 0;
    size = size << 7 | byte;
  }
  const bool footer = static_cast<unsigned char>(header[5]) & 0x10;
  return 10 + size + (footer ? 10 : 0);
}

// The container a file's content names, and where it begins.
struct Choice {
  Container container = Container::None;
  long start = 0;
  bool tagInFront = false;  // an ID3v2 tag at the file's start
  long tagEnd = 0;          // where that tag ends
};

Choice ContainerOf(TagLib::IOStream& stream) {
  stream.seek(0);
  const TagLib::ByteVector head = stream.readBlock(12);
  if (head.size() >= 10 && head.startsWith("ID3")) {
    // Some taggers and rippers put an ID3v2 tag in front of any container: what follows it tells.
    // TagLib's FLAC and MPEG readers skip the tag themselves; the others are shown the stream
    // from behind it.
    const long behind = ID3v2TagSize(head);
    Container c = Container::None;
    if (behind > 0) {
      stream.seek(behind);
      c = MarkOf(stream.readBlock(12));
    }
    if (c == Container::None) return {Container::Mpeg, 0, true, behind};
    return {c, c == Container::Flac ? 0 : behind, true, behind};
  }
  if (const Container c = MarkOf(head); c != Container::None) return {c, 0};
  // A frame sync counts as TagLib's MPEG reader counts it: a valid header that the next frame's
  // header follows. The reader then finds its first frame at once.
  const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
  if (head.size() >= 2 && bytes[0] == 0xFF && bytes[1] != 0xFF && (bytes[1] & 0xE0) == 0xE0) {
    AdapterFile adapter(&stream);
    if (TagLib::MPEG::Header(&adapter, 0, true).isValid()) return {Container::Mpeg, 0};
  }
  return {};
}

// The reader of that container, opened on the stream from its start.
std::unique_ptr<TagLib::File> OpenContainer(Container c, TagLib::IOStream& stream, bool properties) {
  constexpr auto kStyle = TagLib::AudioProperties::Fast;
  stream.seek(0);  // a RIFF reader starts where the stream stands
  switch (c) {
    case Container::Wav: return std::make_unique<TagLib::RIFF::WAV::File>(&stream, properties, kStyle);
    case Container::Aiff: return std::make_unique<TagLib::RIFF::AIFF::File>(&stream, properties, kStyle);
    case Container::Mp4: return std::make_unique<TagLib::MP4::File>(&stream, properties, kStyle);
    case Container::Mpeg:
      return std::make_unique<TagLib::MPEG::File>(&stream, TagLib::ID3v2::FrameFactory::instance(), properties, kStyle);
    case Container::Flac:
      return std::make_unique<TagLib::FLAC::File>(&stream, TagLib::ID3v2::FrameFactory::instance(), properties, kStyle);
    case Container::Ogg:
      // The codec's first packet tells which Ogg reader.
      if (TagLib::Ogg::Opus::File::isSupported(&stream))
        return std::make_unique<TagLib::Ogg::Opus::File>(&stream, properties, kStyle);
      if (TagLib::Ogg::FLAC::File::isSupported(&stream))
        return std::make_unique<TagLib::Ogg::FLAC::File>(&stream, properties, kStyle);
      if (TagLib::Ogg::Speex::File::isSupported(&stream))
        return std::make_unique<TagLib::Ogg::Speex::File>(&stream, properties, kStyle);
      stream.seek(0);
      return std::make_unique<TagLib::Ogg::Vorbis::File>(&stream, properties, kStyle);
    case Container::None: break;
  }
  return nullptr;
}

// An open audio file: by that container's reader, or for None by TagLib's file reference (the
// name's extension, then TagLib's own look at the content).
class OpenedFile {
 public:
  OpenedFile(Container c, TagLib::IOStream& stream, bool properties) {
    if (c != Container::None) {
      own_ = OpenContainer(c, stream, properties);
    } else {
      stream.seek(0);  // a RIFF reader starts where the stream stands
      ref_ = TagLib::FileRef(&stream, properties, TagLib::AudioProperties::Fast);
    }
  }
  // nullptr when the file cannot be read that way.
  TagLib::File* get() const {
    TagLib::File* f = own_ ? own_.get() : ref_.file();
    return f && f->isValid() ? f : nullptr;
  }

 private:
  std::unique_ptr<TagLib::File> own_;
  TagLib::FileRef ref_;
};

// The artist and title of a file read by that container's reader (None: by the name), or
// nullptr when that reader finds no audio file there. For MPEG, `searched` is the search for a
// first frame when it has been made already.
std::shared_ptr<TagLibTag> ReadTags(Container container, DescriptorStream& stream, const String& path,
                                    const MpegSearch* searched = nullptr) {
  // TagLib's MPEG and Ogg readers search the whole file for their first frame or page. Judge
  // such files by their first bytes: a file with nothing of its kind there is not audio.
  const bool mpegName = container == Container::None && HasExtension(path, "mp3");
  const bool oggName = container == Container::None && !mpegName && HasExtension(path, "ogg");
  MpegSearch mpegStart;
  if (mpegName) {
    mpegStart = SearchMpeg(stream, 0);
    if (!mpegStart.frame && !mpegStart.id3Mark) return nullptr;
  }
  if (oggName) {
    // Without a page near the start it cannot be read as Ogg; the content may still tell
    // another kind, as TagLib's file reference lets it.
    stream.seek(0);
    if (stream.readBlock(kSearchedBytes).find("OggS") < 0) stream.HideName();
  }
  const OpenedFile opened(container, stream, false);
  TagLib::File* const audioFile = opened.get();
  if (!audioFile) return nullptr;
  auto tag = std::make_shared<TagLibTag>();
  const auto tags = TagsOf(*audioFile);
  tag->Artist = FirstOf(tags, Field::Artist);
  tag->Title = FirstOf(tags, Field::Title);

  if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(audioFile)) {
    if (tag->Artist.empty()) tag->Artist = DamagedVorbisField(*vorbis, Field::Artist);
    if (tag->Title.empty()) tag->Title = DamagedVorbisField(*vorbis, Field::Title);
  }
  if (dynamic_cast<TagLib::RIFF::AIFF::File*>(audioFile)) {
    if (tag->Artist.empty()) tag->Artist = AiffTextChunk(stream, Field::Artist);
    if (tag->Title.empty()) tag->Title = AiffTextChunk(stream, Field::Title);
  }

  // A file without any tag text may not be audio at all (an empty file, text named .mp3): only
  // then is it worth the look at the audio stream that tells.
  if (tag->Artist.empty() && tag->Title.empty()) {
    bool audio;
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(audioFile)) {
      if (const MpegSearch* known = mpegName ? &mpegStart : searched) {
        audio = known->frame;
      } else {
        // The audio follows the ID3v2 tag at the start, if there is one.
        const bool tagFirst = StartsWith(stream, "ID3") && mpeg->hasID3v2Tag();
        const long audioStart = tagFirst ? static_cast<long>(mpeg->ID3v2Tag()->header()->completeTagSize()) : 0;
        audio = SearchMpeg(stream, audioStart).frame;
      }
    } else if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(audioFile)) {
      // What TagLib's Vorbis properties read first, without their search for the last page.
      const TagLib::ByteVector id = vorbis->packet(0);
      audio = id.size() >= 30 && id.startsWith("\x01vorbis") && id.toUInt(12U, false) > 0;
    } else {
      const OpenedFile probe(container, stream, true);
      const TagLib::AudioProperties* properties = probe.get() ? probe.get()->audioProperties() : nullptr;
      audio = properties && properties->sampleRate() > 0;
    }
    if (!audio) return nullptr;
  }
  return tag;
}

// The fields that a container's own tags leave empty, from the ID3v2 tag in front of it (the
// stream shown from the file's start). TPE1 and TIT2, as for an MP3 file.
void FillFromTagInFront(TagLibTag& tag, TagLib::IOStream& stream) {
  if (!tag.Artist.empty() && !tag.Title.empty()) return;
  AdapterFile adapter(&stream);
  const TagLib::ID3v2::Tag front(&adapter, 0);
  if (tag.Artist.empty()) tag.Artist = FromID3v2(front, Field::Artist);
  if (tag.Title.empty()) tag.Title = FromID3v2(front, Field::Title);
}

}  // namespace

TagLibFileRef::TagLibFileRef(const FolderItem& file) {
  SetUpTagLib();
  const String path = file.NativePath();
  // The one look at the file besides TagLib's reading: the open itself (a missing file fails
  // here) and whether it is a plain file. TagLib reads through this same descriptor.
  long size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0) return;
  DescriptorStream stream(fd, path.c_str(), size);
  try {
    // The content chooses the reader: the container its first bytes name, or the one behind an
    // ID3v2 tag there.
    std::shared_ptr<TagLibTag> tag;
    const Choice choice = ContainerOf(stream);
    bool readAsMpeg = choice.container == Container::Mpeg;  // from the file's start, tag and all
    if (choice.container != Container::None) {
      stream.StartAt(choice.start);
      tag = ReadTags(choice.container, stream, path);
      stream.StartAt(0);
      if (choice.tagInFront && !readAsMpeg) {
        if (tag) {
          // Many files carry only the tag in front: it fills what the container's own tags lack.
          // A reader shown the whole file (FLAC's) has read the tag already.
          if (choice.start > 0) FillFromTagInFront(*tag, stream);
        } else {
          // A mark behind the tag with no such audio after it: an MP3 file whose audio happens
          // to begin with those bytes, where a frame follows the tag. Without one it is a file of
          // that kind cut short (a broken download): the tag's text alone makes it MP3 only when
          // the name says so, as for any MP3 file cut short behind its tag.
          if (HasExtension(path, "mp3")) {
            tag = ReadTags(Container::Mpeg, stream, path);
            readAsMpeg = true;
          } else if (const MpegSearch behind = SearchMpeg(stream, choice.tagEnd); behind.frame) {
            tag = ReadTags(Container::Mpeg, stream, path, &behind);
            readAsMpeg = true;
          }
        }
      }
    }
    // The content can only add files: one that its container's reader cannot read is read by
    // the name, as TagLib's file reference reads it. A name that says MP3 adds nothing once the
    // MPEG reader has read it from its start, and would only search the same bytes again.
    if (!tag && !(readAsMpeg && HasExtension(path, "mp3"))) tag = ReadTags(Container::None, stream, path);
    if (!tag) return;
    tag_ = std::move(tag);
    valid_ = true;
  } catch (const std::exception&) {
    // TagLib does not throw by design; should a file still make it, it is just unreadable.
    valid_ = false;
    tag_.reset();
  }
}

String NameExtension(const FolderItem& file) {
  const String name = file.Name();
  const auto dot = name.rfind('.');
  if (dot == String::npos || dot == 0 || dot + 1 == name.size()) return String();
  return name.substr(dot + 1);
}
