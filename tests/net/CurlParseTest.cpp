// Reading curl's output: status lines, header blocks, content; and output the reading cannot
// finish, which must never end the program.
#include <chrono>
#include <cstdlib>
#include <random>

#include "NetTest.h"

using NetTest::Dict;

// A code is read only from a line that starts, after blanks, with HTTP/1 in capitals. A space or
// tab may separate the version from the code, and the reason may be missing. Every other line
// gives -1, and digits past the int64 range stop at its largest value.
TEST(CurlParseTest, StatusLines) {
  struct Case {
    String line;
    int64 code;
  } cases[] = {
      {"HTTP/1.1 200 OK\r", 200},
      {"HTTP/1.0 404 Not Found\r", 404},
      {"HTTP/1.1 100 Continue\r", 100},
      {"HTTP/2 200\r", -1},
      {"Content-Type: text/html\r", -1},
      {"", -1},
      {"\r", -1},
      {"  HTTP/1.1 302 Found", 302},
      {"HTTP/1.1\t200 OK\r", 200},  // a tab before the code
      {"HTTP/1.1\t200\r", 200},
      {"HTTP/1.1 200", 200},
      {"HTTP/1.1 99999999999999999999999999", 9223372036854775807LL},  // held in range
      {"http/1.1 200 OK", -1},  // curl writes capitals
      {"101\t-5HTTP/1.1 200 OK", -1},  // found by the random outputs below: no negative codes
  };
  for (const auto& c : cases) EXPECT_EQ(CurlRequestProbe::ParseStatusCode(c.line), c.code) << c.line;
}

// The first element is returned and also erased from the vector passed in.
TEST(CurlParseTest, FirstLineIsTakenOff) {
  std::vector<String> lines = {"a", "b"};
  EXPECT_EQ(CurlRequestProbe::GetFirstLineAndRemove(lines), "a");
  EXPECT_EQ(lines, std::vector<String>{"b"});
}

namespace {

struct Parsed {
  int64 status;
  std::vector<std::pair<String, String>> headers;
  String content;
};

// Parses one piece into the request and reads the results back. The request keeps its state
// between calls, so calling this twice shows how a later piece continues an earlier one.
Parsed ParseOnce(CurlRequest& r, const String& output) {
  CurlRequestProbe::Parse(r, output);
  Parsed p{r.HTTPStatusCode(), {}, r.Content()};
  for (const auto& k : r.Headers()->Keys()) p.headers.emplace_back(k, r.Headers()->Value(k).StringValue());
  return p;
}

}  // namespace

// Header values keep a trailing carriage return, because lines are split at line feeds. 1xx blocks
// are passed over. After a followed redirect, the first block gives the status and headers and the
// rest is content. A repeated name, in any letter case, joins its values with ; under the first
// spelling. A line without a colon is passed over, while an empty name ends the headers and the
// rest becomes content.
TEST(CurlParseTest, Outputs) {
  using H = std::vector<std::pair<String, String>>;
  struct Case {
    const char* name;
    String output;
    Parsed expected;
  } cases[] = {
      {"plain", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}",
       {200, H{{"Content-Type", "application/json\r"}, {"Content-Length", "2\r"}}, "{}"}},
      {"interim block passed over", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nA: b\r\n\r\nbody",
       {200, H{{"A", "b\r"}}, "body"}},
      {"interim block with headers passed over",
       "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\nLink: </b.js>\r\n\r\nHTTP/1.1 200 OK\r\nA: b\r\n\r\nbody",
       {200, H{{"A", "b\r"}}, "body"}},
      {"two interim blocks",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: <x>\r\n\r\nHTTP/1.1 404 Not Found\r\nA: b\r\n\r\nx",
       {404, H{{"A", "b\r"}}, "x"}},
      {"followed redirect", "HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\nHTTP/1.1 200 OK\r\nA: b\r\n\r\nbody",
       {302, H{{"Location", "/x\r"}}, "HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody"}},
      {"HTTP/2", "HTTP/2 200\r\nA: b\r\n\r\nbody", {-1, H{}, ""}},
      {"repeated header", "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\n\r\n",
       {200, H{{"Set-Cookie", "a=1\r;b=2\r"}}, ""}},
      {"quoted value", "HTTP/1.1 200 OK\r\nETag: \"abc\"\r\n\r\n", {200, H{{"ETag", "W/\"abc\"\r"}}, ""}},
      {"second separator", "HTTP/1.1 200 OK\r\nX: a: b\r\n\r\n", {200, H{{"X", "a"}}, ""}},
      {"no blank line", "HTTP/1.1 200 OK\r\nA: b\r\n", {200, H{{"A", "b\r"}}, ""}},
      {"body keeps its line ends", "HTTP/1.1 200 OK\r\n\r\nx\r\ny\n", {200, H{}, "x\r\ny\n"}},
      {"blanks only", " \r\n\t\r\n", {-1, H{}, ""}},
      {"starts inside a body", "more body\r\n", {-1, H{}, ""}},
      // Output the steps cannot finish: each ends somewhere sound.
      {"header line without separator", "HTTP/1.1 200 OK\r\nNoSeparator\r\nA: b\r\n\r\nbody",
       {200, H{{"A", "b\r"}}, "body"}},
      {"lines run out", "HTTP/1.1 200 OK\r\nA: b", {200, H{{"A", "b"}}, ""}},
      {"interim status at the end", "HTTP/1.1 100 Continue\r\n", {100, H{}, ""}},
      {"interim status alone", "HTTP/1.1 100 Continue", {100, H{}, ""}},
      {"output stops inside an interim block", "HTTP/1.1 103 Early Hints\r\nLink: <x>\r\n", {103, H{}, ""}},
      {"interim then nothing", "HTTP/1.1 100 Continue\r\n\r\n", {-1, H{}, ""}},
      {"tab before the code", "HTTP/1.1\t404 Not Found\r\nA: b\r\n\r\nx", {404, H{{"A", "b\r"}}, "x"}},
      {"empty name", "HTTP/1.1 200 OK\r\n: value\r\nA: b\r\n\r\n", {200, H{}, "A: b\r\n\r\n"}},
      {"empty value", "HTTP/1.1 200 OK\r\nA: \r\n\r\n", {200, H{{"A", "\r"}}, ""}},
      {"value is a quote", "HTTP/1.1 200 OK\r\nA: \"\r\n\r\n", {200, H{{"A", "W/\"\r"}}, ""}},
      {"names ignore case", "HTTP/1.1 200 OK\r\nA: 1\r\na: 2\r\n\r\n", {200, H{{"A", "1\r;2\r"}}, ""}},
  };
  for (const auto& c : cases) {
    CurlRequest r;
    CurlRequestProbe::Reset(r);
    Parsed got = ParseOnce(r, c.output);
    EXPECT_EQ(got.status, c.expected.status) << c.name;
    EXPECT_EQ(got.headers, c.expected.headers) << c.name;
    EXPECT_EQ(got.content, c.expected.content) << c.name;
  }
}

// A piece arriving inside the first reply's body gives status -1. It leaves Content as the first
// piece set it and keeps the same header dictionary object.
TEST(CurlParseTest, ASecondPieceInsideTheBodyKeepsWhatTheFirstGave) {
  CurlRequest r;
  CurlRequestProbe::Reset(r);
  ParseOnce(r, "HTTP/1.1 200 OK\r\nA: b\r\n\r\nfirst");
  auto headers = r.Headers();
  Parsed second = ParseOnce(r, "second part of the body");
  EXPECT_EQ(second.status, -1);
  EXPECT_EQ(second.content, "first");
  EXPECT_EQ(r.Headers(), headers);
  EXPECT_EQ(second.headers.size(), 1u);
}

// Parse reads the runner's exit code. With 28 recorded from a real synchronous run, a complete
// reply still leaves status -1, no content and no headers, and 28 becomes ErrorCode.
TEST(CurlParseTest, ANonZeroExitCodeIsOnlyRecorded) {
  CurlRequest r;
  Shell& sh = CurlRequestProbe::Runner(r);
  sh.ExecuteMode = Shell::ExecuteModes::Synchronous;
  sh.Execute("exit 28");
  ASSERT_EQ(sh.ExitCode(), 28);
  CurlRequestProbe::Reset(r);
  ParseOnce(r, "HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody");
  EXPECT_EQ(r.ErrorCode(), 28);
  EXPECT_EQ(r.HTTPStatusCode(), -1);
  EXPECT_EQ(r.Content(), "");
  EXPECT_EQ(r.Headers()->KeyCount(), 0);
}

// Random outputs built from the pieces curl writes. A few seconds in the suite, and at least a few
// hundred outputs however slow the machine; set VORLYN_FUZZ_SECONDS for a longer run by hand.
TEST(CurlParseTest, RandomOutputNeverEndsTheProgram) {
  // Defaults to two seconds. A value atof cannot read gives 0, which leaves only the kLeastRuns
  // outputs.
  const char* env = std::getenv("VORLYN_FUZZ_SECONDS");
  double seconds = env ? std::atof(env) : 2.0;
  // These are fragments curl writes, mixed with HTTP/2, an overflowing number, a negative one, raw
  // high bytes, a NUL and whole header blocks.
  const std::vector<String> tokens = {
      "HTTP/1.1 ", "HTTP/1.0 ", "HTTP/2 ", "200", "100", "101", "302", "404", " OK", " Continue", "\r\n", "\n",
      "\r", ": ", ":", " ", "\t", "\"", "Content-Length", "Set-Cookie", "X", "a", "99999999999999999999",
      "-5", "\xff\xfe", "\xc3\xa4", String(1, '\0'), "HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 200 OK\r\n",
      "\r\n\r\n"};
  // A fixed seed makes every run draw the same outputs, so a failing output, printed by the
  // assertion, comes back on the next run.
  std::mt19937 rng(12345);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int64 runs = 0;
  CurlRequest r;
  constexpr int64 kLeastRuns = 300;
  // Both bounds must be met: at least 300 outputs however long they take, and more until the
  // deadline passes.
  while (runs < kLeastRuns || std::chrono::steady_clock::now() < deadline) {
    // Between resets, the following 49 outputs are parsed as later pieces of the same request,
    // which exercises the continuation path too.
    if (runs % 50 == 0) CurlRequestProbe::Reset(r);  // later pieces add to the same request
    String output;
    // Draws 0 to 23 tokens, so empty output occurs as well.
    int n = static_cast<int>(rng() % 24);
    for (int i = 0; i < n; ++i) output += tokens[rng() % tokens.size()];
    CurlRequestProbe::Parse(r, output);
    // -1 is the lowest status the reading may leave. The last StatusLines case came from a failure
    // here.
    ASSERT_TRUE(r.HTTPStatusCode() >= -1) << "output: " << output;
    ++runs;
  }
}

// Null and empty dictionaries give an empty text. Keys and values are percent-encoded. Non-text
// values use their text form, so 1 becomes 1 and true becomes True. A non-ASCII letter is encoded
// byte by byte.
TEST(CurlParseTest, SerializeParams) {
  EXPECT_EQ(CurlRequest::SerializeParams(nullptr), "");
  EXPECT_EQ(CurlRequest::SerializeParams(Dict({})), "");
  EXPECT_EQ(CurlRequest::SerializeParams(Dict({{"a b", "c&d"}})), "a%20b=c%26d");
  EXPECT_EQ(CurlRequest::SerializeParams(Dict({{"x", 1}, {"y", true}, {"z", "ä"}})), "x=1&y=True&z=%C3%A4");
}
