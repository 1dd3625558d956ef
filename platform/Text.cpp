#include "Text.h"

#include <QByteArray>
#include <QChar>

#include <algorithm>
#include <cstdio>
#include <cstring>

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

// The character that starts at byte i (i < n).
CodePoint DecodeAt(const char* s, size_t n, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return {c, i, 1};
  size_t len = 0;
  char32_t cp = 0, min = 0;
  if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  }
  bool ok = len != 0 && i + len <= n;
  for (size_t k = 1; ok && k < len; ++k) {
    const unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) ok = false;
    else cp = (cp << 6) | (cc & 0x3F);
  }
  if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
  if (ok) return {cp, i, len};
  return {kInvalidBase + c, i, 1};
}

std::vector<CodePoint> Decode(const String& s) {
  std::vector<CodePoint> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    out.push_back(DecodeAt(s.data(), s.size(), i));
    i += out.back().length;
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

void AppendUtf8(String& out, char32_t cp) {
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
}

}  // namespace

namespace Text {

bool EqualsCI(const String& a, const String& b) {
  // ASCII byte by byte; from a non-ASCII character on, one character of each side at a time,
  // decoded and folded in place.
  const size_t na = a.size(), nb = b.size();
  size_t i = 0, j = 0;
  while (i < na && j < nb) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
    if (!((x | y) & 0x80)) {
      if (LowerAscii(x) != LowerAscii(y)) return false;
      ++i, ++j;
      continue;
    }
    const CodePoint ca = DecodeAt(a.data(), na, i), cb = DecodeAt(b.data(), nb, j);
    if (Fold(ca.cp) != Fold(cb.cp)) return false;
    i += ca.length, j += cb.length;
  }
  return i == na && j == nb;  // every character folds to one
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

String ShellQuoted(const String& text) { return "'" + ReplaceAll(text, "'", "'\\''") + "'"; }

String Trim(const String& text) {
  size_t begin = 0, end = 0;
  TrimmedRange(text, begin, end);
  return text.substr(begin, end - begin);
}

void TrimmedRange(std::string_view text, size_t& begin, size_t& end) {
  const size_t n = text.size();
  begin = 0;
  while (begin < n) {
    const CodePoint c = DecodeAt(text.data(), n, begin);
    if (!IsSpace(c.cp)) break;
    begin += c.length;
  }
  end = n;
  // An ASCII byte is always a character of its own, so the end is walked back byte by byte
  // while it is ASCII; past a non-ASCII byte, where a character starts is only known from the
  // front.
  while (end > begin) {
    const unsigned char c = static_cast<unsigned char>(text[end - 1]);
    if (c >= 0x80) {
      size_t last = begin;
      for (size_t i = begin; i < end;) {
        const CodePoint cp = DecodeAt(text.data(), end, i);
        i += cp.length;
        if (!IsSpace(cp.cp)) last = i;
      }
      end = last;
      break;
    }
    if (!IsSpace(c)) break;
    --end;
  }
}

bool FoldCase(const String& text, String& out) {
  const size_t n = text.size();
  out.resize(n);
  // ASCII in place, byte for byte; from the first other byte on, character by character.
  size_t i = 0;
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) break;
    out[i] = static_cast<char>(LowerAscii(c));
  }
  if (i == n) return true;
  out.resize(i);
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(LowerAscii(c));
      ++i;
      continue;
    }
    const CodePoint cp = DecodeAt(text.data(), n, i);
    if (cp.cp >= kInvalidBase) return false;
    AppendUtf8(out, Fold(cp.cp));
    i += cp.length;
  }
  return true;
}

AnyOf::AnyOf(const std::vector<String>& needles) : pairs_(65536 / 64, 0) {
  for (const String& n : needles) {
    if (n.empty()) {
      hasEmpty_ = true;
    } else if (n.size() == 1) {
      singles_[static_cast<unsigned char>(n[0])] = true;
    } else {
      const unsigned first = static_cast<unsigned char>(n[0]), second = static_cast<unsigned char>(n[1]);
      const unsigned pair = first << 8 | second;
      pairs_[pair / 64] |= std::uint64_t{1} << (pair % 64);
      byFirst_[first].push_back(n);
    }
  }
}

bool AnyOf::FoundIn(std::string_view text) const {
  if (hasEmpty_) return true;
  const size_t n = text.size();
  for (size_t p = 0; p < n; ++p) {
    const unsigned c = static_cast<unsigned char>(text[p]);
    if (singles_[c]) return true;
    if (p + 1 == n) break;
    const unsigned pair = c << 8 | static_cast<unsigned char>(text[p + 1]);
    if (!(pairs_[pair / 64] & (std::uint64_t{1} << (pair % 64)))) continue;
    for (const String& needle : byFirst_[c])
      if (needle.size() <= n - p && std::memcmp(needle.data(), text.data() + p, needle.size()) == 0) return true;
  }
  return false;
}

namespace {

std::vector<String> FoldedOrEmpty(const std::vector<String>& needles, std::vector<String>& unfoldable) {
  std::vector<String> folded;
  String f;
  for (const String& n : needles) {
    if (FoldCase(n, f))
      folded.push_back(f);
    else
      unfoldable.push_back(n);
  }
  return folded;
}

}  // namespace

AnyOfCI::AnyOfCI(const std::vector<String>& needles)
    : needles_(needles), folded_(FoldedOrEmpty(needles, unfoldable_)) {}

bool AnyOfCI::FoundIn(const String& text) {
  if (needles_.empty()) return false;
  // Both sides valid UTF-8: a match of the folded bytes is a match of the folded characters,
  // since no character's encoding can start inside another's. Anything else takes the
  // character-by-character search, where a stray byte only matches itself.
  if (!FoldCase(text, buffer_))
    return std::any_of(needles_.begin(), needles_.end(), [&](const String& n) { return IndexOfCI(text, n) >= 0; });
  if (folded_.FoundIn(buffer_)) return true;
  return std::any_of(unfoldable_.begin(), unfoldable_.end(),
                     [&](const String& n) { return IndexOfCI(text, n) >= 0; });
}

namespace {

// The embeddings, overrides and isolates, and the implicit marks (LRM, RLM, ALM): a mark alone
// moves a neighbouring number or, at the start, turns the whole paragraph right to left.
bool IsBidiControl(char32_t cp) {
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E || cp == 0x200F ||
         cp == 0x061C;
}

bool EndsLine(char32_t cp) {
  return cp == '\n' || cp == '\r' || cp == 0x0B || cp == 0x0C || cp == 0x85 || cp == 0x2028 || cp == 0x2029;
}

}  // namespace

String ForDisplay(const String& text, size_t maxChars, size_t maxLines) {
  String out;
  out.reserve(maxChars < text.size() / 4 ? maxChars * 4 : text.size());
  size_t chars = 0, lines = 1;
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const CodePoint c = DecodeAt(text.data(), n, i);
    if (EndsLine(c.cp)) {
      if (lines == maxLines) return out + "\u2026";
      ++lines;
    }
    if (IsBidiControl(c.cp)) {
      char shown[16];
      std::snprintf(shown, sizeof shown, "<U+%04X>", static_cast<unsigned>(c.cp));
      const size_t len = std::strlen(shown);
      if (chars + len > maxChars) return out + "\u2026";
      out.append(shown, len);
      chars += len;
    } else {
      if (chars + 1 > maxChars) return out + "\u2026";
      out.append(text, c.offset, c.length);
      ++chars;
    }
    // CR LF is one line end, taken whole.
    i += c.length;
    if (c.cp == '\r' && i < n && text[i] == '\n') {
      out += '\n';
      ++i;
    }
  }
  return out;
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
  AppendUtf8(out, cp);
  return out;
}

String Str(int64 value) { return std::to_string(value); }

}  // namespace Text

String EncodeURLComponent(const String& text) {
  // Qt leaves exactly the RFC 3986 unreserved set alone and writes upper-case hex digits.
  QByteArray encoded = QByteArray(text.data(), static_cast<qsizetype>(text.size())).toPercentEncoding();
  return String(encoded.constData(), static_cast<size_t>(encoded.size()));
}
