// curl command lines: their pieces, and the real lines run through /bin/sh with hostile texts.
#include <filesystem>

#include "NetTest.h"

using NetTest::Dict;
using V = std::vector<String>;

namespace {
// Every expected line begins with these seven pieces. PostLines skips past them by kStart.size(),
// so its index follows any change here.
const V kStart = {"curl", "-q", "--proto =http,https", "--proto-redir =http,https", "--globoff", "--http1.1",
                  "--silent"};
V Line(V rest) {
  V all = kStart;
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}
// Texts that would change a command line unless quoted. Commands in them create "marker" in the
// shell's working folder.
const V kHostileTexts = {"it's",           "say \"hi\"",     "$(touch marker)", "`touch marker`",
                         "; touch marker", "& touch marker", "| touch marker",  "two words",
                         "line1\nline2",   "-leading",       "'; touch marker; '", "$HOME \\n \\",
                         "a'b'c"};
}  // namespace

// The table pins the order of the pieces. --insecure appears only without certificate validation.
// Next comes --include, or --dump-header - when there is a target file. Then --max-time,
// --location only when redirects are followed, the quoted --url, and --output last. Empty
// parameters add no question mark. Parameters after an address that already has a query are joined
// with another one.
TEST(CurlCommandLineTest, GetLines) {
  // Single quoting closes the quote, adds an escaped apostrophe and reopens it, so it's becomes
  // 'it'\''s' in the --output piece.
  auto file = std::make_shared<FolderItem>("/tmp/it's here/ad.png");
  struct Case {
    const char* name;
    bool validate, follow;
    std::shared_ptr<Dictionary> params;
    int64 timeout;
    std::shared_ptr<FolderItem> file;
    String url;
    V expected;
  } cases[] = {
      {"as the request layer sends", false, true, nullptr, 10, nullptr, "http://h/x",
       Line({"--insecure", "--include", "--max-time 10", "--location", "--url 'http://h/x'"})},
      {"validating, no redirects", true, false, nullptr, 10, nullptr, "http://h/x",
       Line({"--include", "--max-time 10", "--url 'http://h/x'"})},
      {"to a file", true, true, nullptr, 60, file, "http://h/x",
       Line({"--dump-header -", "--max-time 60", "--location", "--url 'http://h/x'",
             "--output '/tmp/it'\\''s here/ad.png'"})},
      {"with a query", true, false, Dict({{"a", "1"}, {"b", "x y"}}), 10, nullptr, "http://h/x",
       Line({"--include", "--max-time 10", "--url 'http://h/x?a=1&b=x%20y'"})},
      {"empty parameters", true, false, Dict({}), 10, nullptr, "http://h/x",
       Line({"--include", "--max-time 10", "--url 'http://h/x'"})},
      {"a second question mark", true, false, Dict({{"a", "1"}}), 10, nullptr, "http://h/x?k=v",
       Line({"--include", "--max-time 10", "--url 'http://h/x?k=v?a=1'"})},
      {"an apostrophe in the address", true, false, nullptr, 10, nullptr, "http://h/it's",
       Line({"--include", "--max-time 10", "--url 'http://h/it'\\''s'"})},
  };
  for (const auto& c : cases) {
    CurlRequest r;
    r.AllowCertificateValidation = c.validate;
    r.FollowRedirects = c.follow;
    EXPECT_EQ(CurlRequestProbe::GetPieces(r, c.url, c.params, c.timeout, c.file), c.expected) << c.name;
  }
}

// Redirects are off and validation keeps its default, so neither --location nor --insecure
// appears. The header piece sits after --max-time and before both -X POST and --url.
TEST(CurlCommandLineTest, RequestHeadersComeBeforeTheAddress) {
  CurlRequest r;
  r.FollowRedirects = false;
  r.SetRequestHeader("X-One", "it's");
  r.SetRequestHeader("X-Two", "2");
  // All headers form one piece, with one -H per header in the order they were set and each name:
  // value pair quoted as a whole.
  String headers = "-H 'X-One: it'\\''s' -H 'X-Two: 2'";
  EXPECT_EQ(CurlRequestProbe::SerializeRequestHeaders(r), headers);
  EXPECT_EQ(CurlRequestProbe::GetPieces(r, "http://h/", nullptr, 10, nullptr),
            Line({"--include", "--max-time 10", headers, "--url 'http://h/'"}));
  EXPECT_EQ(CurlRequestProbe::PostPieces(r, "http://h/", nullptr, 10, nullptr),
            Line({"--include", "--max-time 10", headers, "-X POST", "--url 'http://h/'"}));
}

// A POST gets no body piece without parameters. It gets -d with JSON when the Content-Type
// contains application/json in any letter case, and -d with a percent-encoded form otherwise. With
// both a file and parameters it gets -F for the file, then one --form-string per parameter, so
// @/etc/passwd goes as text and is not read as a file.
TEST(CurlCommandLineTest, PostLines) {
  // In the -F piece the field name keeps these double quotes. The path after @ is wrapped in
  // double quotes, with each inner quote backslashed.
  auto upload = std::make_shared<FolderItem>("/tmp/up \"1\".txt");
  struct Case {
    const char* name;
    String contentType;
    std::shared_ptr<Dictionary> params;
    std::shared_ptr<FolderItem> file;
    String body;  // "" = no body piece
  } cases[] = {
      {"no parameters", "application/json", nullptr, upload, ""},
      {"JSON", "application/json", Dict({{"a", 1}, {"b", "it's"}}), nullptr, "-d '{\"a\":1,\"b\":\"it'\\''s\"}'"},
      {"JSON in other letter case", "Application/JSON; charset=utf-8", Dict({{"a", 1}}), nullptr, "-d '{\"a\":1}'"},
      {"empty JSON", "application/json", Dict({}), nullptr, "-d '{}'"},
      {"form without a type", "", Dict({{"a", "x y"}, {"b", "'"}}), nullptr, "-d 'a=x%20y&b=%27'"},
      {"form of another type", "text/plain", Dict({{"a", "1"}}), nullptr, "-d 'a=1'"},
      {"empty form", "text/plain", Dict({}), nullptr, "-d ''"},
      {"multipart beats JSON", "application/json", Dict({{"k", "@/etc/passwd"}, {"n", "it's"}}), upload,
       "-F 'up \"1\".txt=@\"/tmp/up \\\"1\\\".txt\"' --form-string 'k=@/etc/passwd' --form-string 'n=it'\\''s'"},
  };
  for (const auto& c : cases) {
    CurlRequest r;
    r.AllowCertificateValidation = false;
    // Without a type no header is set, so that case's expected line loses its header piece below.
    if (!c.contentType.empty()) r.SetRequestHeader("Content-Type", c.contentType);
    V pieces = CurlRequestProbe::PostPieces(r, "http://h/p", c.params, 10, c.file);
    V expected = Line({"--insecure", "--include", "--max-time 10", "--location",
                       CurlRequestProbe::SerializeRequestHeaders(r), "-X POST", "--url 'http://h/p'"});
    // kStart has 7 pieces, and --insecure, --include, --max-time and --location follow them. So
    // index 7 + 4 = 11 is the header piece, dropped when no header was set.
    if (c.contentType.empty()) expected.erase(expected.begin() + static_cast<long>(kStart.size()) + 4);
    if (!c.body.empty()) expected.push_back(c.body);
    EXPECT_EQ(pieces, expected) << c.name;
  }
}

// The one quoting rule (command-line pieces and file paths) through the real /bin/sh: every text
// arrives as one word, unchanged, and nothing in it runs.
TEST(ShellQuotingTest, HostileTextsArriveAsOneWord) {
  // The shell runs in the temporary folder, so a text that escaped its quoting would create the
  // marker there.
  String oldDir = std::filesystem::current_path().string();
  std::filesystem::current_path(Support::TempDir());
  V texts = kHostileTexts;
  // The empty text must stay one empty word instead of vanishing, and a bare * or ~ would be
  // expanded by the shell.
  texts.insert(texts.end(), {"", "''", "*", "~"});
  for (const auto& t : texts) {
    for (const String& word : {Text::ShellQuoted(t), FolderItem(t).ShellPath()}) {
      Shell sh;
      // printf repeats its format for each word, so two words print t|t|. An unquoted two words
      // would print two|words|two|words| instead.
      sh.Execute("printf '%s|' " + word + " " + word);
      EXPECT_EQ(sh.Result(), t + "|" + t + "|") << word;
    }
  }
  std::filesystem::current_path(oldDir);
  // No marker means no separator, substitution or backquote in any text ran as a command.
  EXPECT_FALSE(Support::FileExists(Support::TempDir() + "/marker"));
}

// The real lines, through /bin/sh, against the local server: curl receives every outside text
// unchanged and no other command runs.
class CurlShellTest : public NetTest::ServerTest {};

TEST_F(CurlShellTest, HostileTextsReachCurlUnchanged) {
  // LastArguments gives curl's arguments without the program name, as the check on -q shows.
  NetTest::RecordingCurl curl;
  server.Route("POST", "/p", Support::LocalServer::Response::With(200, "ok"));
  String marker = Support::TempDir() + "/marker";
  String oldDir = std::filesystem::current_path().string();
  std::filesystem::current_path(Support::TempDir());
  // Returns the argument after the first occurrence of option. The i + 1 bound keeps a trailing
  // option from reading past the end, and a missing option yields a text naming it, so the
  // comparison fails readably.
  auto after = [](const V& args, const String& option) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == option) return args[i + 1];
    return String("<missing " + option + ">");
  };
  String dir = Support::TempDir() + "/files";
  std::filesystem::create_directories(dir);
  for (const auto& t : kHostileTexts) {
    SCOPED_TRACE(t);
    {  // GET: address, query and header value; the body into a file named by the text
      CurlRequest r;
      r.SetRequestHeader("X-Test", t);
      // The text goes into the path as it is. The --url argument must equal this address
      // unchanged, followed by the percent-encoded query.
      String url = server.BaseURL() + "/g/" + t;
      auto file = std::make_shared<FolderItem>(dir + "/" + t);
      r.SendSync("GET", url, Dict({{"q", t}}), 5, file);
      V args = curl.LastArguments();
      ASSERT_EQ(args.at(0), "-q");
      EXPECT_EQ(after(args, "--url"), url + "?q=" + EncodeURLComponent(t));
      EXPECT_EQ(after(args, "-H"), "X-Test: " + t);
      String out = after(args, "--output");
      // rfind from position 0 is a prefix test: --output names a temporary file in the target's
      // folder, not the text-named target.
      EXPECT_EQ(out.rfind(dir + "/.vorlyn-tmp-", 0), 0u) << out;  // the temporary file beside the target
    }
    {  // POST JSON: address and body
      CurlRequest r;
      r.SetRequestHeader("Content-Type", "application/json");
      r.SendSync("POST", server.BaseURL() + "/p", Dict({{"v", t}}), 5, nullptr);
      V args = curl.LastArguments();
      // Parsing the -d argument back as JSON shows the text survived the shell, and the server
      // then received exactly that argument as its body.
      auto json = JSONItem::Parse(after(args, "-d"));
      EXPECT_EQ(json->Value("v").StringValue(), t);
      EXPECT_EQ(r.HTTPStatusCode(), 200);
      EXPECT_EQ(server.Requests().back().body, after(args, "-d"));
    }
    {  // POST form and multipart: the values
      CurlRequest r;
      r.SendSync("POST", server.BaseURL() + "/p", Dict({{"v", t}}), 5, nullptr);
      EXPECT_EQ(server.Requests().back().body, "v=" + EncodeURLComponent(t));
      auto upload = std::make_shared<FolderItem>(dir + "/upload.txt");
      Support::WriteFile(upload->NativePath(), "data");
      // The same object sent again with an upload switches to multipart, where the value reaches
      // curl by --form-string without encoding.
      r.SendSync("POST", server.BaseURL() + "/p", Dict({{"v", t}}), 5, upload);
      EXPECT_EQ(after(curl.LastArguments(), "--form-string"), "v=" + t);
    }
  }
  std::filesystem::current_path(oldDir);
  EXPECT_FALSE(Support::FileExists(marker));
}
