// Text helpers. Case-insensitive operations fold full Unicode case (with an ASCII fast path).
#pragma once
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

// The text with every character case-folded by the rule of EqualsCI and IndexOfCI, as UTF-8, in
// `out`. False when the text is not valid UTF-8 (`out` is then unspecified): such texts are only
// searched character by character.
bool FoldCase(const String& text, String& out);

// Searches texts for any of a fixed list of needles, ignoring letter case as IndexOfCI does: the
// needles are folded once, here, and each text once per FoundIn.
class AnyOfCI {
 public:
  explicit AnyOfCI(const std::vector<String>& needles);
  // True when any needle occurs in the text (an empty needle occurs in every text).
  bool FoundIn(const String& text);

 private:
  struct Needle {
    String text, foldedText;
    bool folded;
  };
  std::vector<Needle> needles_;
  String buffer_;  // the folded text, its memory kept from one call to the next
};

// Split at every separator; empty parts are kept. Splitting "" gives one empty part.
std::vector<String> Split(const String& text, const String& separator);

String Join(const std::vector<String>& parts, const String& separator);

// The character with the given code point, as UTF-8.
String Chr(std::uint32_t codePoint);

// Decimal text of an integer.
String Str(int64 value);

}  // namespace Text

// Percent-encodes every byte except the RFC 3986 unreserved characters (A-Z a-z 0-9 - . _ ~).
String EncodeURLComponent(const String& text);
