// Text helpers. Case-insensitive operations fold full Unicode case (with an ASCII fast path).
#pragma once
#include <array>
#include <string_view>

#include "Core.h"

namespace Text {

// Equality ignoring letter case: "ÄRZTE" equals "ärzte".
bool EqualsCI(const String& a, const String& b);

// Byte offset of the first occurrence of needle in haystack ignoring letter case, or -1.
// An empty needle is found at 0.
int64 IndexOfCI(const String& haystack, const String& needle);

// Byte offset of the first occurrence (case-sensitive), or -1.
int64 IndexOf(const String& haystack, const String& needle);

// Every occurrence of what replaced by with, case-sensitive; an empty `what` changes nothing.
String ReplaceAll(const String& text, const String& what, const String& with);

// White space removed at both ends (Unicode white space).
String Trim(const String& text);
// Where the text that Trim keeps lies: bytes [begin, end).
void TrimmedRange(std::string_view text, size_t& begin, size_t& end);

// The text with every character case-folded by the rule of EqualsCI and IndexOfCI, as UTF-8, in
// `out`. False when the text is not valid UTF-8 (`out` is then unspecified): such texts are only
// searched character by character.
bool FoldCase(const String& text, String& out);

// Tells whether any of a fixed list of byte strings occurs in a text, exactly (letter case
// counts), in one pass over the text for the whole list.
class AnyOf {
 public:
  explicit AnyOf(const std::vector<String>& needles);
  // An empty needle occurs in every text.
  bool FoundIn(std::string_view text) const;

 private:
  bool hasEmpty_ = false;
  std::array<bool, 256> singles_{};             // the one-byte needles
  std::vector<std::uint64_t> pairs_;           // a bit per first two bytes of the longer needles
  std::array<std::vector<String>, 256> byFirst_;  // the longer needles by their first byte
};

// Tells whether any of a fixed list of needles occurs in a text, ignoring letter case as
// IndexOfCI does: the needles are folded once, here, and each text once per FoundIn.
class AnyOfCI {
 public:
  explicit AnyOfCI(const std::vector<String>& needles);
  // An empty needle occurs in every text.
  bool FoundIn(const String& text);

 private:
  std::vector<String> needles_;
  std::vector<String> unfoldable_;  // needles that are not valid UTF-8, searched as they are
  AnyOf folded_;
  String buffer_;  // the folded text, its memory kept from one call to the next
};

// A text from outside as a message shows it: each bidirectional control character (U+202A to
// U+202E, U+2066 to U+2069, and the marks U+200E, U+200F, U+061C) written out as "<U+202E>", so that it shows instead of reordering
// what follows; then at most maxLines lines and maxChars characters (counted as shown), "…"
// (U+2026) marking a cut. LF, CR, CR LF, VT, FF, U+0085, U+2028 and U+2029 each end a line. A cut
// falls between characters; bytes that are not UTF-8 count as a character each.
String ForDisplay(const String& text, size_t maxChars, size_t maxLines);

// Split at every separator; empty parts are kept. Splitting "" gives one empty part.
std::vector<String> Split(const String& text, const String& separator);

String Join(const std::vector<String>& parts, const String& separator);

// The character with the given code point, as UTF-8.
String Chr(std::uint32_t codePoint);

// Decimal text of an integer.
String Str(int64 value);

// The text as one single-quoted /bin/sh word that the shell hands on unchanged, whatever it holds
// (each ' becomes '\''). Every outside text that enters a command line goes through this.
String ShellQuoted(const String& text);

}  // namespace Text

// Percent-encodes every byte except the RFC 3986 unreserved characters (A-Z a-z 0-9 - . _ ~).
String EncodeURLComponent(const String& text);
