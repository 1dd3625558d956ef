#include "PictureBytes.h"

// libjpeg's header needs FILE and size_t declared first.
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>

namespace Support {
namespace {

constexpr std::uint32_t kAdlerBase = 65521;

std::uint32_t Crc32(const String& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Adler-32 as two sums, so that a run of one byte can be added without a loop.
struct Adler {
  std::uint64_t a = 1, s = 0;
  void Add(const String& bytes) {
    for (unsigned char c : bytes) a = (a + c) % kAdlerBase, s = (s + a) % kAdlerBase;
  }
  void AddRun(unsigned char c, std::uint64_t n) {
    s = (s + n % kAdlerBase * a + (n * (n + 1) / 2) % kAdlerBase * c) % kAdlerBase;
    a = (a + n % kAdlerBase * c) % kAdlerBase;
  }
  std::uint32_t Value() const { return static_cast<std::uint32_t>(s << 16 | a); }
};

void Put32(String& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void Put16Little(String& out, unsigned v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Bits written lowest first (deflate, LZW).
struct LowBits {
  String out;
  std::uint32_t bits = 0;
  int count = 0;
  void Put(std::uint32_t value, int n) {
    bits |= value << count;
    for (count += n; count >= 8; count -= 8, bits >>= 8) out.push_back(static_cast<char>(bits & 0xFF));
  }
  // A Huffman code of deflate, highest bit first.
  void Code(std::uint32_t c, int n) {
    for (int i = n - 1; i >= 0; --i) Put((c >> i) & 1, 1);
  }
  void Flush() {
    if (count > 0) out.push_back(static_cast<char>(bits & 0xFF));
    bits = 0, count = 0;
  }
};

// Bits written highest first, with a zero stuffed after each 0xFF (JPEG's entropy-coded data).
struct HighBits {
  String out;
  unsigned acc = 0;
  int count = 0;
  void Put(unsigned value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      acc = (acc << 1) | ((value >> i) & 1);
      if (++count == 8) {
        out.push_back(static_cast<char>(acc));
        if (acc == 0xFF) out.push_back('\0');
        acc = 0, count = 0;
      }
    }
  }
  void Flush() {
    while (count) Put(1, 1);
  }
};

// A stored block of the bytes, from the next byte's start.
void StoredBlock(LowBits& w, const char* data, size_t n, bool last) {
  w.Put(last ? 1 : 0, 1);
  w.Put(0, 2);
  w.Flush();
  Put16Little(w.out, static_cast<unsigned>(n));
  Put16Little(w.out, static_cast<unsigned>(~n & 0xFFFF));
  w.out.append(data, n);
}

// An empty block with codes of its own, as few as may be: 257 literal and length codes of which
// only the end of the block is used (1 bit), and one distance code.
void EmptyCodedBlock(LowBits& w) {
  w.Put(0, 1), w.Put(2, 2);
  w.Put(0, 5), w.Put(0, 5), w.Put(14, 4);  // 257 and 1 codes; 18 code-length codes
  static constexpr int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
  for (int sym : order) w.Put(sym == 18 || sym == 1 ? 1 : 0, 3);  // 1 and 18 of one bit: 0 and 1
  w.Code(1, 1), w.Put(127, 7), w.Code(1, 1), w.Put(107, 7);     // 256 zeros: 138, then 118
  w.Code(0, 1), w.Code(0, 1);                                    // the end of block: 1; the distance: 1
  w.Code(0, 1);                                                  // the end of the block itself
}

String ZlibEnd(LowBits& w, const String& raw) {
  w.Flush();
  Adler adler;
  adler.Add(raw);
  Put32(w.out, adler.Value());
  return w.out;
}

void FixedLiteral(LowBits& w, unsigned char c) {
  if (c < 144)
    w.Code(0x30 + c, 8);
  else
    w.Code(0x190 + c - 144, 9);
}

}  // namespace

String PNGChunk(const char* type, const String& data) {
  String chunk;
  Put32(chunk, static_cast<std::uint32_t>(data.size()));
  const String typed = String(type, 4) + data;
  chunk += typed;
  Put32(chunk, Crc32(typed));
  return chunk;
}

String StoredZlib(const String& raw, int emptyBlocks, int emptyCodedBlocks) {
  LowBits w;
  w.out = "\x78\x01";
  for (int i = 0; i < emptyBlocks; ++i) StoredBlock(w, "", 0, false);
  for (int i = 0; i < emptyCodedBlocks; ++i) EmptyCodedBlock(w);
  size_t pos = 0;
  do {
    const size_t len = std::min<size_t>(65535, raw.size() - pos);
    StoredBlock(w, raw.data() + pos, len, pos + len >= raw.size());
    pos += len;
  } while (pos < raw.size());
  return ZlibEnd(w, raw);
}

String StoredZlibInPieces(const String& raw, size_t piece) {
  LowBits w;
  w.out = "\x78\x01";
  for (size_t pos = 0; pos < raw.size(); pos += piece) {
    const size_t len = std::min(piece, raw.size() - pos);
    StoredBlock(w, raw.data() + pos, len, pos + len >= raw.size());
  }
  return ZlibEnd(w, raw);
}

String Deflated(const String& raw, int level, int memLevel, Flush flush, size_t piece) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, 15, memLevel, Z_DEFAULT_STRATEGY);
  String out;
  auto run = [&z, &out](const char* data, size_t n, int mode) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(n);
    char buffer[1 << 16];
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, mode);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  };
  const int mode = flush == Flush::Sync ? Z_SYNC_FLUSH : flush == Flush::Full ? Z_FULL_FLUSH : Z_NO_FLUSH;
  const size_t step = flush == Flush::None ? raw.size() : piece;
  for (size_t pos = 0; pos < raw.size(); pos += step) run(raw.data() + pos, std::min(step, raw.size() - pos), mode);
  run(nullptr, 0, Z_FINISH);
  deflateEnd(&z);
  return out;
}

String RepeatedZlib(const String& first, char byte, std::uint64_t count) {
  LowBits w;
  w.out = "\x78\x01";
  w.Put(1, 1);  // the last block
  w.Put(1, 2);  // fixed codes
  for (unsigned char c : first) FixedLiteral(w, c);
  for (std::uint64_t left = count, n = 0; left > 0; ++n) {
    if (n > 0 && left >= 258) {
      w.Code(0xC5, 8);  // length 258
      w.Code(0, 5);     // distance 1
      left -= 258;
    } else {
      FixedLiteral(w, static_cast<unsigned char>(byte));
      left -= 1;
    }
  }
  w.Code(0, 7);  // end of block
  w.Flush();
  Adler adler;
  adler.Add(first);
  adler.AddRun(static_cast<unsigned char>(byte), count);
  Put32(w.out, adler.Value());
  return w.out;
}

String PNG(std::uint32_t w, std::uint32_t h, int depth, int colourType, int interlace, const String& zlib,
           const String& before, const String& after, size_t idatBytes) {
  String header;
  Put32(header, w);
  Put32(header, h);
  header += {static_cast<char>(depth), static_cast<char>(colourType), '\0', '\0', static_cast<char>(interlace)};
  String data;
  const size_t piece = idatBytes ? idatBytes : std::max<size_t>(zlib.size(), 1);
  for (size_t pos = 0; pos < zlib.size(); pos += piece) data += PNGChunk("IDAT", zlib.substr(pos, piece));
  return "\x89PNG\r\n\x1a\n" + PNGChunk("IHDR", header) + before + data + after + PNGChunk("IEND", "");
}

String PackedRows(int w, int h, int depth, int channels, bool interlaced,
                  const std::function<unsigned(int x, int y, int channel)>& sample) {
  static constexpr int x0[7] = {0, 4, 0, 2, 0, 1, 0}, dx[7] = {8, 8, 4, 4, 2, 2, 1};
  static constexpr int y0[7] = {0, 0, 4, 0, 2, 0, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
  String raw;
  for (int p = interlaced ? 0 : 6; p < 7; ++p) {
    const int px = interlaced ? x0[p] : 0, py = interlaced ? y0[p] : 0;
    const int sx = interlaced ? dx[p] : 1, sy = interlaced ? dy[p] : 1;
    if (px >= w || py >= h) continue;  // a pass without pixels has no rows
    for (int y = py; y < h; y += sy) {
      raw.push_back('\0');
      std::uint32_t bits = 0;
      int count = 0;
      for (int x = px; x < w; x += sx)
        for (int c = 0; c < channels; ++c) {
          bits = (bits << depth) | (sample(x, y, c) & ((1u << depth) - 1));
          for (count += depth; count >= 8; count -= 8) raw.push_back(static_cast<char>((bits >> (count - 8)) & 0xFF));
        }
      if (count > 0) raw.push_back(static_cast<char>((bits << (8 - count)) & 0xFF));
    }
  }
  return raw;
}

String SolidRows(int w, int h, Color color) {
  String raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back('\0');  // filter: none
    for (int x = 0; x < w; ++x)
      raw += {static_cast<char>((color >> 16) & 0xFF), static_cast<char>((color >> 8) & 0xFF),
              static_cast<char>(color & 0xFF)};
  }
  return raw;
}

String SolidPNG(int w, int h, Color color) {
  return PNG(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 8, 2, 0, StoredZlib(SolidRows(w, h, color)));
}

String BlackPNG(std::uint32_t w, std::uint32_t h) {
  // Grey, 1 bit per pixel: the rows are zero bytes, a filter byte in front of each.
  return PNG(w, h, 1, 0, 0, RepeatedZlib("", '\0', std::uint64_t{h} * (1 + (w + 7) / 8)));
}

String JPEGSegment(unsigned char marker, const String& payload) {
  String s = {'\xFF', static_cast<char>(marker)};
  const size_t n = payload.size() + 2;
  s += {static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)};
  return s + payload;
}

String GreyJPEG(int w, int h, unsigned char level, int scans, const String& extra) {
  const bool progressive = scans > 0;
  String jpeg = "\xFF\xD8" + extra;
  // Every quantiser 8: a block's DC value is its level less 128.
  jpeg += JPEGSegment(0xDB, '\0' + String(64, '\x08'));
  String frame = {'\x08', static_cast<char>(h >> 8), static_cast<char>(h & 0xFF), static_cast<char>(w >> 8),
                  static_cast<char>(w & 0xFF), '\x01', '\x01', '\x11', '\x00'};
  jpeg += JPEGSegment(progressive ? 0xC2 : 0xC0, frame);
  // DC: twelve codes of 4 bits, one for each size of difference. AC: one code of 1 bit, the end
  // of block.
  String dc = {'\x00', 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (char v = 0; v < 12; ++v) dc.push_back(v);
  jpeg += JPEGSegment(0xC4, dc);
  jpeg += JPEGSegment(0xC4, String("\x10\x01", 2) + String(15, '\0') + '\0');

  HighBits data;
  const int blocks = ((w + 7) / 8) * ((h + 7) / 8);
  const int diff = int{level} - 128;
  for (int b = 0; b < blocks; ++b) {
    const int d = b == 0 ? diff : 0;
    int size = 0;
    while ((1 << size) <= (d < 0 ? -d : d)) ++size;
    data.Put(static_cast<unsigned>(size), 4);
    if (size) data.Put(static_cast<unsigned>(d > 0 ? d : d + (1 << size) - 1), size);
    if (!progressive) data.Put(0, 1);  // end of block
  }
  data.Flush();
  // Component 1 with tables 0; spectral selection and approximation.
  const String dcScan = String("\x01\x01\x00\x00\x00\x00", 6);
  jpeg += JPEGSegment(0xDA, progressive ? dcScan : String("\x01\x01\x00\x00\x3F\x00", 6)) + data.out;
  // Each AC scan without data: libjpeg takes the missing bits as zeros, an end of block for
  // every block.
  for (int s = 1; s < scans; ++s) jpeg += JPEGSegment(0xDA, String("\x01\x01\x00\x01\x3F\x00", 6));
  return jpeg + "\xFF\xD9";
}

String NoisyJPEG(int w, int h, int quality, JpegColours colours, int restartRows) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* memory = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &memory, &size);
  const bool cmyk = colours != JpegColours::Rgb;
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = cmyk ? 4 : 3;
  c.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  if (cmyk) jpeg_set_colorspace(&c, colours == JpegColours::Ycck ? JCS_YCCK : JCS_CMYK);
  jpeg_set_quality(&c, quality, TRUE);
  c.restart_in_rows = restartRows;
  jpeg_start_compress(&c, TRUE);
  // Gradients with noise over them: every block differs, and the coded data is dense.
  std::mt19937 random(7);
  std::vector<JSAMPLE> row(static_cast<size_t>(w) * static_cast<size_t>(c.input_components));
  while (c.next_scanline < c.image_height) {
    const int y = static_cast<int>(c.next_scanline);
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < c.input_components; ++k) {
        const int v = (x * (3 + k) + y * (5 - k)) % 256 + static_cast<int>(random() % 61) - 30;
        row[static_cast<size_t>(x * c.input_components + k)] = static_cast<JSAMPLE>(std::clamp(v, 0, 255));
      }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  String jpeg(reinterpret_cast<const char*>(memory), size);
  std::free(memory);
  return jpeg;
}

String GIFExtension(unsigned char label, const String& data) {
  String e = {'\x21', static_cast<char>(label)};
  for (size_t pos = 0; pos < data.size(); pos += 255) {
    const size_t n = std::min<size_t>(255, data.size() - pos);
    e.push_back(static_cast<char>(n));
    e.append(data, pos, n);
  }
  return e + '\0';
}

String GIF(int w, int h, const std::vector<Color>& palette, const std::vector<int>& frames, int firstDataBytes,
           const String& beforeFirst, int transparent) {
  String gif = "GIF89a";
  Put16Little(gif, static_cast<unsigned>(w));
  Put16Little(gif, static_cast<unsigned>(h));
  gif += String("\x81\x00\x00", 3);  // a global table of four colours
  for (int i = 0; i < 4; ++i) {
    const Color c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
    gif += {static_cast<char>((c >> 16) & 0xFF), static_cast<char>((c >> 8) & 0xFF), static_cast<char>(c & 0xFF)};
  }
  for (size_t f = 0; f < frames.size(); ++f) {
    if (f == 0) {
      gif += beforeFirst;
      if (transparent >= 0)
        gif += GIFExtension(0xF9, {'\x01', '\0', '\0', static_cast<char>(transparent)});
    }
    gif += '\x2C';
    gif += String(4, '\0');  // left, top
    Put16Little(gif, static_cast<unsigned>(w));
    Put16Little(gif, static_cast<unsigned>(h));
    gif += String("\x00\x02", 2);  // no local table; codes of 2 bits (3 with clear and end)
    // Codes of 3 bits: a clear code before each pixel keeps them at 3 bits; clear codes pad.
    LowBits codes;
    const std::int64_t pixels = std::int64_t{w} * h;
    for (std::int64_t p = 0; p < pixels; ++p) codes.Put(4, 3), codes.Put(static_cast<std::uint32_t>(frames[f]), 3);
    if (f == 0 && firstDataBytes > 0) {
      const std::int64_t codesUsed = 2 * pixels + 1, wanted = (std::int64_t{firstDataBytes} - 1) * 8 / 3 + 1;
      for (std::int64_t k = codesUsed; k < wanted; ++k) codes.Put(4, 3);
    }
    codes.Put(5, 3);  // end
    codes.Flush();
    gif += GIFExtension(0, codes.out).substr(2);  // the data's blocks and terminator
  }
  return gif + ';';
}

String IndexedGIF(int w, int h, const std::vector<Color>& palette, const std::vector<int>& indices, bool localTable,
                  bool gif87a) {
  int bits = 1;
  while ((1u << bits) < palette.size()) ++bits;
  String table;
  for (int i = 0; i < (1 << bits); ++i) {
    const Color c = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : 0;
    table += {static_cast<char>((c >> 16) & 0xFF), static_cast<char>((c >> 8) & 0xFF), static_cast<char>(c & 0xFF)};
  }
  const char flags = static_cast<char>(0x80 | (bits - 1));
  String gif = gif87a ? "GIF87a" : "GIF89a";
  Put16Little(gif, static_cast<unsigned>(w));
  Put16Little(gif, static_cast<unsigned>(h));
  gif += {localTable ? '\0' : flags, '\0', '\0'};
  if (!localTable) gif += table;
  gif += '\x2C';
  gif += String(4, '\0');  // left, top
  Put16Little(gif, static_cast<unsigned>(w));
  Put16Little(gif, static_cast<unsigned>(h));
  gif += localTable ? flags : '\0';
  if (localTable) gif += table;
  // LZW: codes one bit wider than the smallest code size; a new string for each code written,
  // the codes a bit wider each time the strings pass a power of two, and all begun afresh
  // (a clear code) when they fill 12 bits.
  const int minCodeSize = std::max(2, bits), clear = 1 << minCodeSize, end = clear + 1;
  gif.push_back(static_cast<char>(minCodeSize));
  LowBits codes;
  std::map<std::pair<int, int>, int> strings;
  int next = end + 1, width = minCodeSize + 1;
  codes.Put(static_cast<std::uint32_t>(clear), width);
  int prefix = indices.at(0);
  for (size_t i = 1; i < indices.size(); ++i) {
    const int c = indices[i];
    if (auto it = strings.find({prefix, c}); it != strings.end()) {
      prefix = it->second;
      continue;
    }
    codes.Put(static_cast<std::uint32_t>(prefix), width);
    strings[{prefix, c}] = next++;
    if (next > (1 << width) && width < 12) ++width;
    if (next == 4096) {
      codes.Put(static_cast<std::uint32_t>(clear), width);
      strings.clear();
      next = end + 1, width = minCodeSize + 1;
    }
    prefix = c;
  }
  codes.Put(static_cast<std::uint32_t>(prefix), width);
  codes.Put(static_cast<std::uint32_t>(end), width);
  codes.Flush();
  gif += GIFExtension(0, codes.out).substr(2);  // the data's blocks and terminator
  return gif + ';';
}

}  // namespace Support
