// A picture file's bytes made into what Qt's decoders get. Left to themselves, they inflate every
// text chunk of a PNG (8 MB each) into the picture's text, inflate a PNG's stream to its end
// whatever the rows need, keep every comment of a JPEG, read all scans of a progressive JPEG (each
// a pass over the picture), scan every frame of a GIF and parse text formats byte by byte.
#include "PictureFile.h"

#include <QByteArrayView>
#include <QImageReader>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "Graphics.h"

namespace PictureFile {
namespace {

using Byte = unsigned char;

uint32_t Big32(const char* p) {
  const auto* b = reinterpret_cast<const Byte*>(p);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

void PutBig32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// ---- PNG

// What a PNG's header says its rows hold: their bytes (each row of each pass after a filter byte)
// and how many rows there are (of all passes together); none for a header that libpng would refuse.
struct PngRows {
  int64 bytes = 0, rows = 0;
};
PngRows RowsOf(uint32_t width, uint32_t height, int depth, int colourType, int interlace) {
  int channels = 0;
  switch (colourType) {
    case 0: case 3: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return {};
  }
  if ((depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) || interlace > 1) return {};
  if (width > MaxPngSide || height > MaxPngSide) return {};
  const int64 bits = int64{channels} * depth;
  PngRows total;
  auto add = [&total, bits](int64 w, int64 h) {
    if (w > 0 && h > 0) total.bytes += h * (1 + (w * bits + 7) / 8), total.rows += h;
  };
  if (interlace == 0) {
    add(width, height);
    return total;
  }
  static constexpr int x0[7] = {0, 4, 0, 2, 0, 1, 0}, dx[7] = {8, 8, 4, 4, 2, 2, 1};
  static constexpr int y0[7] = {0, 0, 4, 0, 2, 0, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
  for (int p = 0; p < 7; ++p)
    add((int64{width} - x0[p] + dx[p] - 1) / dx[p], (int64{height} - y0[p] + dy[p] - 1) / dy[p]);
  return total;
}

// A PNG's rows, inflated from the file's IDAT chunks straight into the stored (uncompressed)
// blocks of one new IDAT chunk at the end of `out`: libpng then inflates the rows and nothing
// more, however long the file's stream goes on.
class StoredRows {
 public:
  StoredRows(QByteArray& out, PngRows rows)
      : out_(out), start_(out.size()), rowBytes_(rows.bytes), maxBlocks_(MaxPngBlocks(rows.bytes, rows.rows)),
        maxCoded_(MaxPngCodedBlocks(rows.bytes)), pieces_((rows.bytes + kPiece - 1) / kPiece) {
    // Length and type, the zlib header, a head of 5 bytes for each block, the rows, the checksum,
    // the CRC; and room for the IEND chunk that follows.
    const int64 chunk = 8 + 2 + pieces_ * 5 + rowBytes_ + 4 + 4;
    out_.reserve(start_ + chunk + 12);
    out_.resize(start_ + chunk);
    ok_ = inflateInit(&z_) == Z_OK;
  }
  ~StoredRows() { inflateEnd(&z_); }
  StoredRows(const StoredRows&) = delete;
  StoredRows& operator=(const StoredRows&) = delete;

  bool Complete() const { return piece_ == pieces_; }

  // Takes the data of the next IDAT chunk; false once the stream is broken, ends short or has too
  // many blocks.
  bool Take(const char* data, uint32_t length) {
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z_.avail_in = length;
    ok_ = ok_ && CountIfCoded();
    while (ok_ && !Complete() && z_.avail_in > 0) {
      const int64 size = PieceSize(piece_);
      z_.next_out = reinterpret_cast<Bytef*>(Payload(piece_) + filled_);
      z_.avail_out = static_cast<uInt>(size - filled_);
      // Z_BLOCK returns at each block's start, so that blocks can be counted.
      const int ret = inflate(&z_, Z_BLOCK);
      filled_ = size - z_.avail_out;
      if (filled_ == size) ++piece_, filled_ = 0;
      if (z_.next_in != reinterpret_cast<const Bytef*>(data)) lastByte_ = z_.next_in[-1];
      if (ret == Z_BUF_ERROR) break;  // more input needed
      // A stream that ends before the last row leaves rows out; what follows the rows is not read.
      if (ret == Z_STREAM_END ? !Complete() : ret != Z_OK) {
        ok_ = false;
      } else if ((z_.data_type & 128) && !(z_.data_type & 64)) {  // a block begins
        // Its first bits are those zlib has not used of the last byte it took (fewer than 8 here).
        heldCount_ = z_.data_type & 7;
        held_ = heldCount_ ? lastByte_ >> (8 - heldCount_) : 0;
        typePending_ = true;
        ok_ = ++blocks_ <= maxBlocks_ && CountIfCoded();
      }
    }
    return ok_;
  }

  // Writes the blocks' heads, the checksum, and the chunk's length and CRC.
  void Finish() {
    char* chunk = out_.data() + start_;
    char* stream = chunk + 8;
    stream[0] = 0x78, stream[1] = 0x01;
    uLong adler = adler32(0, nullptr, 0);
    for (int64 p = 0; p < pieces_; ++p) {
      const uint32_t n = static_cast<uint32_t>(PieceSize(p));
      char* head = Payload(p) - 5;
      head[0] = p + 1 == pieces_ ? 1 : 0;
      head[1] = static_cast<char>(n & 0xFF), head[2] = static_cast<char>(n >> 8);
      head[3] = static_cast<char>(~n & 0xFF), head[4] = static_cast<char>((~n >> 8) & 0xFF);
      adler = adler32(adler, reinterpret_cast<const Bytef*>(Payload(p)), n);
    }
    const int64 streamSize = 2 + pieces_ * 5 + rowBytes_ + 4;
    PutBig32(stream + streamSize - 4, static_cast<uint32_t>(adler));
    PutBig32(chunk, static_cast<uint32_t>(streamSize));
    std::memcpy(chunk + 4, "IDAT", 4);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk + 4), static_cast<uInt>(4 + streamSize));
    PutBig32(chunk + 8 + streamSize, static_cast<uint32_t>(crc));
  }

 private:
  static constexpr int64 kPiece = 65535;  // the most a stored block holds
  // Counts the block that begins when it has codes of its own, before zlib builds them: its type
  // is in its first three bits (after the one that tells the last block), which may wait for the
  // next chunk. False when there are too many.
  bool CountIfCoded() {
    if (!typePending_) return true;
    unsigned bits = held_;
    if (heldCount_ < 3) {
      if (z_.avail_in == 0) return true;
      bits |= unsigned{*z_.next_in} << heldCount_;
    }
    typePending_ = false;
    return ((bits >> 1) & 3) != 2 || ++coded_ <= maxCoded_;
  }
  int64 PieceSize(int64 p) const { return std::min(kPiece, rowBytes_ - p * kPiece); }
  char* Payload(int64 p) { return out_.data() + start_ + 8 + 2 + p * (kPiece + 5) + 5; }

  QByteArray& out_;
  const int64 start_, rowBytes_, maxBlocks_, maxCoded_, pieces_;
  z_stream z_{};
  bool ok_ = false;
  int64 piece_ = 0, filled_ = 0, blocks_ = 0, coded_ = 0;
  // The last byte zlib took, and what it has not used of it when a block begins.
  Byte lastByte_ = 0;
  unsigned held_ = 0;
  int heldCount_ = 0;
  bool typePending_ = false;
};

const char* PreparePng(QByteArray& bytes) {
  const char* d = bytes.constData();
  const int64 size = bytes.size();
  // The header comes first; a picture of too many pixels is refused before anything is inflated.
  constexpr int64 kHeaderEnd = 8 + 8 + 13 + 4;
  if (size < kHeaderEnd || Big32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0) return nullptr;
  const char* header = d + 16;
  const uint32_t width = Big32(header), height = Big32(header + 4);
  if (width == 0 || height == 0 || width > Picture::MaxPixels || height > Picture::MaxPixels ||
      int64{width} * height > Picture::MaxPixels)
    return nullptr;
  const PngRows pngRows = RowsOf(width, height, static_cast<Byte>(header[8]), static_cast<Byte>(header[9]),
                                 static_cast<Byte>(header[12]));
  if (pngRows.bytes == 0) return nullptr;

  // Kept: the header, and the palette and transparency that come before the rows; the rest draws
  // nothing here (text, colour profiles, times, chunks of other programs).
  QByteArray out(d, kHeaderEnd);
  std::unique_ptr<StoredRows> rows;
  for (int64 pos = kHeaderEnd; pos + 12 <= size;) {
    const int64 length = Big32(d + pos);
    if (length > size - pos - 12) break;  // cut short: the rows must be complete by now
    const QByteArrayView type(d + pos + 4, 4);
    if (type == "IDAT") {
      if (!rows) rows = std::make_unique<StoredRows>(out, pngRows);
      if (!rows->Complete() && !rows->Take(d + pos + 8, static_cast<uint32_t>(length))) return nullptr;
    } else if (type == "IEND") {
      break;
    } else if (!rows && (type == "PLTE" || type == "tRNS")) {
      out.append(d + pos, 12 + length);
    }
    pos += 12 + length;
  }
  if (!rows || !rows->Complete()) return nullptr;
  rows->Finish();
  out.append("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
  bytes = std::move(out);
  return "png";
}

// ---- JPEG

const char* PrepareJpeg(QByteArray& bytes) {
  // In place: what is kept moves to the front.
  char* d = bytes.data();
  const int64 size = bytes.size();
  int64 in = 2, out = 2;  // past the start of image
  auto keep = [&](int64 from, int64 n) {
    if (out != from) std::memmove(d + out, d + from, static_cast<size_t>(n));
    out += n;
  };
  int scans = 0;
  bool jfif = false, adobe = false;
  while (in < size) {
    // A marker: 0xFF, maybe more 0xFF as fill, and its code. Bytes between segments are passed
    // over, as libjpeg does.
    if (static_cast<Byte>(d[in]) != 0xFF) {
      ++in;
      continue;
    }
    int64 at = in + 1;
    while (at < size && static_cast<Byte>(d[at]) == 0xFF) ++at;
    if (at >= size) break;
    const Byte code = static_cast<Byte>(d[at]);
    const int64 marker = at - 1;
    in = at + 1;
    if (code == 0x00) continue;
    if (code == 0xD9) {  // end of image; anything behind it is not read
      keep(marker, 2);
      break;
    }
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) {  // markers without a segment
      keep(marker, 2);
      continue;
    }
    if (in + 2 > size) break;
    const int64 end = in + ((static_cast<Byte>(d[in]) << 8) | static_cast<Byte>(d[in + 1]));
    if (end < in + 2 || end > size) break;
    // Comments and application data (Exif, colour profiles, ...) draw nothing here; Qt would keep
    // them all. The first JFIF and Adobe segments tell libjpeg the colours.
    bool kept = true;
    if (code == 0xE0) {
      kept = !jfif, jfif = true;
    } else if (code == 0xEE) {
      kept = !adobe, adobe = true;
    } else if (code == 0xFE || (code >= 0xE1 && code <= 0xEF)) {
      kept = false;
    }
    if (kept) keep(marker, end - marker);
    in = end;
    if (code != 0xDA) continue;
    if (++scans > MaxJpegScans) return nullptr;
    // The scan's data runs to the next marker; stuffed zeros and restart markers are part of it.
    int64 e = in;
    while (e < size) {
      const void* ff = std::memchr(d + e, 0xFF, static_cast<size_t>(size - e));
      if (!ff) {
        e = size;
        break;
      }
      e = static_cast<const char*>(ff) - d;
      if (e + 1 >= size) break;
      const Byte next = static_cast<Byte>(d[e + 1]);
      if (next != 0x00 && (next < 0xD0 || next > 0xD7)) break;
      e += 2;
    }
    keep(in, e - in);
    in = e;
  }
  bytes.resize(out);
  return "jpeg";
}

// ---- GIF

const char* PrepareGif(QByteArray& bytes) {
  const auto* d = reinterpret_cast<const Byte*>(bytes.constData());
  const int64 size = bytes.size();
  auto little16 = [d](int64 at) { return int64{d[at]} | (int64{d[at + 1]} << 8); };
  // The header, the logical screen and the global colour table.
  int64 pos = 13;
  if (size < pos) return nullptr;
  if (d[10] & 0x80) pos += 3 * (int64{2} << (d[10] & 7));
  if (pos > size) return nullptr;
  QByteArray out(bytes.constData(), pos);
  QByteArray control;  // the last graphic control (transparency) in front of the first image

  while (pos < size) {
    const Byte introducer = d[pos++];
    if (introducer == 0x21) {  // an extension: a label, then blocks of data
      if (pos >= size) return nullptr;
      const Byte label = d[pos++];
      const int64 first = pos;
      while (pos < size && d[pos] != 0) pos += 1 + d[pos];
      if (pos++ >= size) return nullptr;
      if (label == 0xF9 && d[first] == 4) control = QByteArray("\x21\xF9", 2) + bytes.mid(first, 5) + '\0';
      continue;
    }
    if (introducer != 0x2C) return nullptr;  // the trailer, or no GIF: there is no first image

    // The first image: its descriptor, local colour table and code size, then its data, then the end.
    int64 end = pos + 9;
    if (end > size) return nullptr;
    const int64 pixels = std::min(little16(pos + 4) * little16(pos + 6), Picture::MaxPixels);
    if (d[pos + 8] & 0x80) end += 3 * (int64{2} << (d[pos + 8] & 7));
    if (++end > size) return nullptr;
    out += control;
    out.append(bytes.constData() + pos - 1, end - pos + 1);
    int64 data = 0;
    for (pos = end; pos < size && d[pos] != 0; pos += 1 + d[pos]) {
      if ((data += d[pos]) > MaxGifData(pixels)) return nullptr;
      out.append(bytes.constData() + pos, std::min<int64>(1 + d[pos], size - pos));
    }
    out.append("\0;", 2);
    bytes = std::move(out);
    return "gif";
  }
  return nullptr;
}

}  // namespace

const char* Prepare(QByteArray& bytes) {
  const QByteArrayView start = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 8));
  if (start == QByteArrayView("\x89PNG\r\n\x1a\n", 8)) return PreparePng(bytes);
  if (start.startsWith(QByteArrayView("\xFF\xD8\xFF", 3))) return PrepareJpeg(bytes);
  if (start.startsWith("GIF87a") || start.startsWith("GIF89a")) return PrepareGif(bytes);
  return nullptr;
}

void LimitDecoders() {
  // Where a decoder allocates more than the header told, the limit stops it: room for MaxPixels at
  // 8 bytes each (16 bits per channel), in whole megabytes.
  QImageReader::setAllocationLimit(static_cast<int>((Picture::MaxPixels * 8 + (1 << 20) - 1) >> 20));
}

}  // namespace PictureFile
