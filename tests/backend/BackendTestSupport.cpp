#include "BackendTestSupport.h"

#include <array>

namespace BackendTest {
namespace {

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

void Put32(String& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void Chunk(String& png, const char* type, const String& data) {
  Put32(png, static_cast<std::uint32_t>(data.size()));
  String typed = String(type, 4) + data;
  png += typed;
  Put32(png, Crc32(typed));
}

// The file around a header's colour fields and the deflated rows.
String PNGFile(std::uint32_t w, std::uint32_t h, const String& colourFields, const String& z) {
  String ihdr;
  Put32(ihdr, w);
  Put32(ihdr, h);
  ihdr += colourFields;
  String png = "\x89PNG\r\n\x1a\n";
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace

String SolidPNG(int w, int h, Color color) {
  String raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back('\0');  // filter: none
    for (int x = 0; x < w; ++x) {
      raw.push_back(static_cast<char>((color >> 16) & 0xFF));
      raw.push_back(static_cast<char>((color >> 8) & 0xFF));
      raw.push_back(static_cast<char>(color & 0xFF));
    }
  }
  String z = "\x78\x01";
  for (size_t pos = 0; pos < raw.size() || pos == 0;) {
    size_t len = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + len >= raw.size();
    z.push_back(last ? '\x01' : '\x00');
    z.push_back(static_cast<char>(len & 0xFF));
    z.push_back(static_cast<char>(len >> 8));
    z.push_back(static_cast<char>(~len & 0xFF));
    z.push_back(static_cast<char>((~len >> 8) & 0xFF));
    z.append(raw, pos, len);
    pos += len;
    if (last) break;
  }
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, (b << 16) | a);

  return PNGFile(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), String("\x08\x02\x00\x00\x00", 5), z);  // 8-bit RGB
}

String BlackPNG(std::uint32_t w, std::uint32_t h) {
  // The rows are zero bytes, deflated as one literal and then back-references of 258 bytes each.
  const std::uint64_t raw = std::uint64_t{h} * (1 + (w + 7) / 8);  // a filter byte before each row
  String z = "\x78\x01";
  std::uint32_t bits = 0;
  int count = 0;
  auto put = [&](std::uint32_t value, int n) {  // n bits, lowest first
    bits |= value << count;
    for (count += n; count >= 8; count -= 8, bits >>= 8) z.push_back(static_cast<char>(bits & 0xFF));
  };
  auto code = [&](std::uint32_t c, int n) {  // a Huffman code, highest bit first
    for (int i = n - 1; i >= 0; --i) put((c >> i) & 1, 1);
  };
  put(1, 1);  // the last block
  put(1, 2);  // fixed codes
  std::uint64_t left = raw;
  for (bool first = true; left > 0; first = false) {
    if (!first && left >= 258) {
      code(0xC5, 8);  // length 258
      code(0, 5);     // distance 1
      left -= 258;
    } else {
      code(0x30, 8);  // the literal 0
      left -= 1;
    }
  }
  code(0, 7);  // end of block
  if (count > 0) z.push_back(static_cast<char>(bits & 0xFF));
  Put32(z, static_cast<std::uint32_t>((raw % 65521) << 16 | 1));  // Adler-32 of zero bytes
  return PNGFile(w, h, String("\x01\x00\x00\x00\x00", 5), z);  // 1-bit grey
}

String SettingsDir() { return Support::TempDir() + "/appdata/Vorlyn 2"; }
String AdsDir() { return SettingsDir() + "/ads"; }

void WriteBannerSet(const String& adsJson) {
  Support::WriteFile(SettingsDir() + "/Settings.json", R"({"Banners": {"date": 99999, "ads": )" + adsJson + "}}");
}

void WindowTest::SetUp() {
  Support::StartApplication();
  app = App();
}

}  // namespace BackendTest
