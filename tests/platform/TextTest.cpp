/*
 * Checks the Text helpers against tables of expected answers: case-insensitive equality and search
 * under one-to-one Unicode case folding, trimming, one-pass multi-needle search, split and join,
 * replacement, character and number formatting, display cutting and URL encoding. Search answers
 * are byte offsets into the unfolded original. Bytes that are not valid UTF-8 are expected to pass
 * through unchanged and to match only themselves.
 */
#include <gtest/gtest.h>

#include "platform/Text.h"

namespace {

struct CaseCase {
  const char* a;
  const char* b;
  bool equal;
};

TEST(Text, EqualsCIFoldsUnicodeCase) {
  // Folding changes case only: "Ä" and "A" stay unequal because diacritics are kept. An invalid
  // byte compares as itself while the letters around it still fold.
  const CaseCase cases[] = {
      {"ÄRZTE", "ärzte", true},
      {"Hello World", "hELLO wORLD", true},
      {"abc", "abd", false},
      {"abc", "abcd", false},
      {"", "", true},
      {"Ǆ", "ǆ", true},
      {"STRAẞE", "straße", true},         // capital sharp s folds to ß
      {"straße", "STRASSE", false},      // simple folding: ß does not expand to "ss"
      {"\xE2\x84\xAA", "k", true},       // the Kelvin sign folds to an ASCII letter
      {"Ä", "A", false},
      {"\xFF", "\xFE", false},           // invalid bytes are only equal to themselves
      {"a\xFF", "A\xFF", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text::EqualsCI(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(Text::EqualsCI(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

TEST(Text, IndexOfCIAnswersByteOffsetsIntoTheOriginal) {
  struct Case {
    const char* haystack;
    const char* needle;
    int64 offset;
  };
  // Offsets count bytes of the haystack as given. In "Grüße aus KÖLN", ü and ß take two bytes
  // each, so "KÖLN" starts at 7 + 5 = 12. Three 3-byte characters and a space put "Text" at 10. In
  // "Zürich", "rich" starts at 1 + 2 = 3. An empty needle matches at 0, even in an empty haystack.
  const Case cases[] = {
      {"abcABC", "CA", 2},
      {"abc", "", 0},
      {"", "", 0},
      {"", "a", -1},
      {"abc", "d", -1},
      {"Grüße aus KÖLN", "köln", 12},
      {"Grüße aus Köln", "GRÜSSE", -1},
      {"日本語 Text", "TEXT", 10},
      {"ÄÖÜ äöü", "öü", 2},
      {"ÄÖÜ äöü", "ÄÖÜ Ä", 0},
      {"\xFF" "ABC", "b", 2},
      {"x\xE2\x84\xAAx", "KX", 1},  // the Kelvin sign before the ASCII needle's match
      {"Zürich", "RICH", 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text::IndexOfCI(c.haystack, c.needle), c.offset) << c.haystack << " / " << c.needle;
}

TEST(Text, IndexOfIsCaseSensitive) {
  EXPECT_EQ(Text::IndexOf("aAbB", "B"), 3);
  EXPECT_EQ(Text::IndexOf("aAbB", "c"), -1);
  // ä takes two bytes, so "b" in "äb" is at 2.
  EXPECT_EQ(Text::IndexOf("äb", "b"), 2);
}

// Non-ASCII space characters are trimmed too, while an invalid byte or a cut-off sequence at an
// end counts as text and stays.
TEST(Text, TrimRemovesUnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(Text::Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(Text::Trim("\u00A0x y\u3000\u2003"), "x y");
  EXPECT_EQ(Text::Trim("   "), "");
  EXPECT_EQ(Text::Trim(""), "");
  EXPECT_EQ(Text::Trim("ü"), "ü");
  EXPECT_EQ(Text::Trim("\xFF "), "\xFF");
  EXPECT_EQ(Text::Trim(" a \xC3\xBC \u2003 \t"), "a \xC3\xBC");  // ASCII blanks after a non-ASCII end
  EXPECT_EQ(Text::Trim("\u2003\u2003"), "");
  EXPECT_EQ(Text::Trim("\xE2\x80 "), "\xE2\x80");  // a cut-off sequence is kept, byte for byte
}

// The one-pass searches answer exactly what IndexOfCI (or a plain find) answers for each needle,
// including where folding changes a character's byte length and where bytes are not UTF-8.
TEST(Text, AnyOfAgreesWithTheSearchForEachNeedle) {
  // Needles include single bytes that also occur inside the texts' multi-byte sequences, and texts
  // include ones whose byte length changes when folded, so agreement is tested at those
  // boundaries.
  const std::vector<String> texts = {
      "",         "Hello (Live)",   "Die \xC3\x84RZTE",      "x\xE2\x84\xAAx",      "STRA\xE1\xBA\x9E" "E",
      "stra\xC3\x9F" "e", "\xFF" "ABC",  "a\xC3" "b",            "\xC3\xA4",             "ab",
      "KARAOKE",  "k",              "\xE2\x84\xAA",           "\xF0\x9F\x8E\xB5 Tune"};
  const std::vector<String> needles = {
      "live", "\xC3\xA4rzte", "KX", "kx", "stra\xC3\x9F" "e", "b", "\xFF" "a", "\xC3", "\xA4", "abc", "k",
      "\xE2\x84\xAA", "ss", "TUNE", "\xF0\x9F\x8E\xB5", "ab", "a"};
  for (const String& t : texts) {
    for (const String& n : needles) {
      // Each needle alone must give the same yes or no as IndexOfCI, or as std::string::find for
      // the case-sensitive search.
      EXPECT_EQ(Text::AnyOfCI({n}).FoundIn(t), Text::IndexOfCI(t, n) >= 0) << t << " / " << n;
      EXPECT_EQ(Text::AnyOf({n}).FoundIn(t), t.find(n) != String::npos) << t << " / " << n;
    }
    bool anyCI = false, any = false;
    for (const String& n : needles) {
      anyCI = anyCI || Text::IndexOfCI(t, n) >= 0;
      any = any || t.find(n) != String::npos;
    }
    EXPECT_EQ(Text::AnyOfCI(needles).FoundIn(t), anyCI) << t;
    EXPECT_EQ(Text::AnyOf(needles).FoundIn(t), any) << t;
    // An empty needle set finds nothing. An empty needle within a set is found in every text, the
    // empty text included.
    EXPECT_FALSE(Text::AnyOfCI({}).FoundIn(t));
    EXPECT_TRUE(Text::AnyOf({"x", ""}).FoundIn(t)) << "an empty needle occurs everywhere";
  }
}

TEST(Text, SplitKeepsEmptyPartsAndJoinUndoesIt) {
  struct Case {
    const char* text;
    const char* sep;
    std::vector<String> parts;
  };
  const Case cases[] = {
      {"a,,b", ",", {"a", "", "b"}},
      {"", ",", {""}},
      {",a,", ",", {"", "a", ""}},
      {"a::b:c", "::", {"a", "b:c"}},
      {"abc", ";", {"abc"}},
  };
  // Joining the parts must restore the text, so Split keeps empty parts at either end and between
  // separators. "a::b:c" split on "::" keeps "b:c" whole because a single colon is not the
  // separator.
  for (const auto& c : cases) {
    EXPECT_EQ(Text::Split(c.text, c.sep), c.parts) << c.text;
    EXPECT_EQ(Text::Join(c.parts, c.sep), c.text);
  }
}

TEST(Text, ReplaceAll) {
  // Inserted text is not searched again, so "aaa" becomes six a's. Matches are taken left to right
  // without overlap, so "aaaa" gets two replacements. An empty search text changes nothing.
  EXPECT_EQ(Text::ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(Text::ReplaceAll("aaaa", "aa", "b"), "bb");
  EXPECT_EQ(Text::ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(Text::ReplaceAll("Abc abc", "abc", "X"), "Abc X");
  EXPECT_EQ(Text::ReplaceAll("a/b/c", "/", "\\/"), "a\\/b\\/c");
  EXPECT_EQ(Text::ReplaceAll("xyz", "y", ""), "xz");
}

TEST(Text, ChrAndStr) {
  EXPECT_EQ(Text::Chr(0x41), "A");
  EXPECT_EQ(Text::Chr(0xE4), "ä");
  EXPECT_EQ(Text::Chr(0x20AC), "€");
  EXPECT_EQ(Text::Chr(0x1F600), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Text::Chr(13) + Text::Chr(10), "\r\n");
  EXPECT_EQ(Text::Str(-42), "-42");
  // Str handles the most negative int64, whose magnitude has no positive int64.
  EXPECT_EQ(Text::Str(INT64_MIN), "-9223372036854775808");
}

// Texts from outside as a message shows them: direction controls written out, cut to a number of
// characters and lines with "…", never inside a character.
TEST(Text, ForDisplayShowsDirectionControlsAndCutsWithAMark) {
  // e40 is forty two-byte characters (80 bytes), so the cases below show that limits count
  // characters, not bytes.
  const String a40(40, 'a'), e40 = [] {
    String s;
    for (int i = 0; i < 40; ++i) s += "é";
    return s;
  }();
  // Any line end starts a line, so a text ending in a line break has one more line than it shows.
  // "a\nb\n" with two lines allowed loses its final break to the mark. CR LF counts as one end.
  struct Case {
    const char* name;
    String text;
    size_t maxChars, maxLines;
    String shown;
  };
  // The mark goes after the limit, so 40 characters plus "…" show for a limit of 40. A written-out
  // control counts all its characters: "ab<U+202E>" needs 10, so with 9 only "ab" shows. Each
  // invalid byte counts as one character.
  const Case cases[] = {
      {"Short", "2.0.2 (fast)", 40, 1, "2.0.2 (fast)"},
      {"RightToLeftOverride", "9.0\u202Eexe.gnp", 40, 1, "9.0<U+202E>exe.gnp"},
      {"EveryControl", "\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069", 100, 1,
       "<U+202A><U+202B><U+202C><U+202D><U+2066><U+2067><U+2068><U+2069>"},
      // A mark alone moves what stands beside it: "9.0\u200F-1" shows as "9.01-".
      {"Marks", "9.0\u200F-1 \u200E\u061C", 40, 1, "9.0<U+200F>-1 <U+200E><U+061C>"},
      // Right-to-left letters are text, not controls.
      {"Hebrew", "\u05E9\u05DC\u05D5\u05DD 1.2", 40, 1, "\u05E9\u05DC\u05D5\u05DD 1.2"},
      {"JustTheLimit", a40, 40, 1, a40},
      {"OnePastTheLimit", a40 + "b", 40, 1, a40 + "\u2026"},
      {"Megabyte", String(1 << 20, '9'), 40, 1, String(40, '9') + "\u2026"},
      {"TwoByteCharacters", e40 + "éé", 40, 1, e40 + "\u2026"},
      {"FourByteCharacters", "\U0001F600\U0001F600\U0001F600\U0001F600", 3, 1, "\U0001F600\U0001F600\U0001F600\u2026"},
      {"ControlCountsAsShown", "ab\u202Ecd", 9, 1, "ab\u2026"},
      {"ControlJustFits", "ab\u202Ecd", 10, 1, "ab<U+202E>\u2026"},
      {"NotUtf8", "\xFF\xFE\xFD", 2, 1, "\xFF\xFE\u2026"},
      {"SecondLineCut", "2.0.2\nfake text", 40, 1, "2.0.2\u2026"},
      {"ThirdLineCut", "a\nb\nc\nd", 100, 3, "a\nb\nc\u2026"},
      {"LinesJustFit", "a\nb\nc", 100, 3, "a\nb\nc"},
      {"EndingLineBreakStartsALine", "a\nb\n", 100, 2, "a\nb\u2026"},
      {"CrLfIsOneLineEnd", "a\r\nb\r\nc", 100, 2, "a\r\nb\u2026"},
      {"OtherLineEnds", "a\rb\vc\fd\u0085e\u2028f\u2029g", 100, 7, "a\rb\vc\fd\u0085e\u2028f\u2029g"},
      {"OtherLineEndsCut", "a\rb\vc\fd\u0085e\u2028f\u2029g", 100, 6, "a\rb\vc\fd\u0085e\u2028f\u2026"},
      {"HundredThousandLines", [] {
         String s;
         for (int i = 0; i < 100000; ++i) s += "line\n";
         return s;
       }(), 3000, 30, [] {
         // Thirty lines of "line" make 149 characters, far under 3000, so the line limit decides
         // where the cut falls.
         String s = "line";
         for (int i = 1; i < 30; ++i) s += "\nline";
         return s + "\u2026";
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text::ForDisplay(c.text, c.maxChars, c.maxLines), c.shown);
  }
}

// Only ASCII letters, digits and - . _ ~ stay. Every other byte, each byte of a multi-byte
// character included, becomes % followed by two uppercase hex digits.
TEST(Text, EncodeURLComponentKeepsOnlyUnreserved) {
  EXPECT_EQ(EncodeURLComponent("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(EncodeURLComponent("a b&c=d/e?f#g+h%"), "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh%25");
  EXPECT_EQ(EncodeURLComponent("é€"), "%C3%A9%E2%82%AC");
  EXPECT_EQ(EncodeURLComponent(""), "");
}

}  // namespace
