#include "Text.h"

#include <QByteArray>
#include <QChar>

#include <algorithm>

namespace {

bool IsAscii(const String& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

unsigned char LowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// One decoded character: its code point and where its bytes lie in the text.
struct CodePoint {
  char32_t cp;
  size_t offset, length;
};

// Bytes that are not valid UTF-8 decode to values past the Unicode range, one per byte, so they
// only ever match the very same byte and are never folded.
constexpr char32_t kInvalidBase = 0x110000;

std::vector<CodePoint> Decode(const String& s) {
  std::vector<CodePoint> out;
  out.reserve(s.size());
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = s[i];
    size_t len = 0;
    char32_t cp = 0, min = 0;
    if (c < 0x80) {
      out.push_back({c, i, 1});
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, min = 0x10000;
    }
    bool ok = len != 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char cc = s[i + k];
      if ((cc & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (cc & 0x3F);
    }
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok) {
      out.push_back({cp, i, len});
      i += len;
    } else {
      out.push_back({kInvalidBase + c, i, 1});
      ++i;
    }
  }
  return out;
}

// Per-character simple case folding: the same table QString::toCaseFolded uses (it folds one
// code point to one code point), applied per character so offsets map back to the UTF-8 bytes.
char32_t Fold(char32_t cp) { return cp < kInvalidBase ? QChar::toCaseFolded(cp) : cp; }

std::vector<char32_t> Folded(const std::vector<CodePoint>& cps) {
  std::vector<char32_t> out;
  out.reserve(cps.size());
  for (auto& c : cps) out.push_back(Fold(c.cp));
  return out;
}

bool IsSpace(char32_t cp) { return cp < kInvalidBase && QChar::isSpace(cp); }

}  // namespace

namespace Text {

bool EqualsCI(const String& a, const String& b) {
  // Walk the shared ASCII start byte by byte: a difference there decides at once, and only the
  // rest from the first non-ASCII character on needs decoding and folding.
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  for (; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if ((x | y) & 0x80) break;
    if (LowerAscii(static_cast<char>(x)) != LowerAscii(static_cast<char>(y))) return false;
  }
  if (i == a.size() || i == b.size()) return a.size() == b.size();  // every character folds to one
  return Folded(Decode(a.substr(i))) == Folded(Decode(b.substr(i)));
}

int64 IndexOfCI(const String& haystack, const String& needle) {
  if (needle.empty()) return 0;
  if (IsAscii(haystack) && IsAscii(needle)) {
    auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                          [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
    return it == haystack.end() ? -1 : static_cast<int64>(it - haystack.begin());
  }
  auto hay = Decode(haystack);
  auto foldedHay = Folded(hay);
  auto foldedNeedle = Folded(Decode(needle));
  auto it = std::search(foldedHay.begin(), foldedHay.end(), foldedNeedle.begin(), foldedNeedle.end());
  if (it == foldedHay.end()) return -1;
  return static_cast<int64>(hay[it - foldedHay.begin()].offset);
}

int64 IndexOf(const String& haystack, const String& needle) {
  auto pos = haystack.find(needle);
  return pos == String::npos ? -1 : static_cast<int64>(pos);
}

String ReplaceAll(const String& text, const String& what, const String& with) {
  if (what.empty()) return text;
  String out;
  out.reserve(text.size());
  size_t start = 0;
  for (;;) {
    size_t pos = text.find(what, start);
    if (pos == String::npos) break;
    out.append(text, start, pos - start);
    out += with;
    start = pos + what.size();
  }
  out.append(text, start, String::npos);
  return out;
}

String Trim(const String& text) {
  auto cps = Decode(text);
  size_t first = 0, last = cps.size();
  while (first < last && IsSpace(cps[first].cp)) ++first;
  while (last > first && IsSpace(cps[last - 1].cp)) --last;
  if (first == last) return String();
  size_t begin = cps[first].offset;
  size_t end = cps[last - 1].offset + cps[last - 1].length;
  return text.substr(begin, end - begin);
}

std::vector<String> Split(const String& text, const String& separator) {
  std::vector<String> parts;
  if (separator.empty()) {
    parts.push_back(text);
    return parts;
  }
  size_t start = 0;
  for (;;) {
    size_t pos = text.find(separator, start);
    if (pos == String::npos) break;
    parts.push_back(text.substr(start, pos - start));
    start = pos + separator.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

String Join(const std::vector<String>& parts, const String& separator) {
  String out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

String Chr(std::uint32_t cp) {
  // Surrogates and values past the Unicode range are not characters.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return String();
  String out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

String Str(int64 value) { return std::to_string(value); }

}  // namespace Text

String EncodeURLComponent(const String& text) {
  // Qt leaves exactly the RFC 3986 unreserved set alone and writes upper-case hex digits.
  QByteArray encoded = QByteArray(text.data(), static_cast<qsizetype>(text.size())).toPercentEncoding();
  return String(encoded.constData(), static_cast<size_t>(encoded.size()));
}
