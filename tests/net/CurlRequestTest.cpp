// The curl request object against a local server, and the child-process runner under it.
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "NetTest.h"

using NetTest::Dict;
using Support::LocalServer;

namespace {

// Records what the request's three events deliver, in arrival order: the status and content of
// each ContentReceived, each error code, and the complete flag of each FileReceived.
struct Heard {
  std::vector<std::pair<int64, String>> contents;
  std::vector<int64> errors;
  std::vector<bool> files;
  void Bind(CurlRequest& r) {
    r.ContentReceived.AddHandler([this](CurlRequest&, int64 s, const String& c, std::shared_ptr<Dictionary>) {
      contents.emplace_back(s, c);
    });
    r.ErrorReceived.AddHandler([this](CurlRequest&, int64 code) { errors.push_back(code); });
    r.FileReceived.AddHandler([this](CurlRequest&, int64, std::shared_ptr<FolderItem>, std::shared_ptr<Dictionary>,
                                     bool complete) { files.push_back(complete); });
  }
  // Serves to wait for the end of a transfer that reports an error or a file. Content events alone
  // don't count, since one may arrive per piece.
  bool Ended() const { return !errors.empty() || !files.empty(); }
};

// Whether a process has ended (gone, or a zombie waiting to be reaped).
bool ProcessEnded(int pid) {
  // A missing or unreadable stat file counts as ended. The state letter sits two characters past
  // the last ')', because the name in parentheses may hold one itself. In 123 (sleep) Z, ')' is at
  // index 10 and index 12 holds Z.
  String stat = Support::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  size_t close = stat.rfind(')');
  return close != String::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

}  // namespace

// A new request has status 0, no headers or file, both flags on, and one header dictionary
// returned on every call. An unsupported method throws with ErrorNumber 0 after the address is
// stored, and no child process starts.
TEST(CurlRequestTest, ANewObjectAndAnUnsupportedMethod) {
  CurlRequest r;
  EXPECT_EQ(r.HTTPStatusCode(), 0);
  EXPECT_EQ(r.Content(), "");
  EXPECT_EQ(r.ErrorCode(), 0);
  EXPECT_EQ(r.Headers(), nullptr);
  EXPECT_EQ(r.File(), nullptr);
  EXPECT_EQ(r.URL(), "");
  EXPECT_TRUE(r.AllowCertificateValidation);
  EXPECT_TRUE(r.FollowRedirects);
  EXPECT_EQ(r.GetRequestHeaders()->KeyCount(), 0);
  EXPECT_EQ(r.GetRequestHeaders(), r.GetRequestHeaders());

  try {
    r.SendAsync("PUT", "http://127.0.0.1:1/x", nullptr, 10, nullptr);
    FAIL() << "no exception";
  } catch (const RuntimeException& e) {
    EXPECT_EQ(e.Message(), "Method PUT not supported");
    EXPECT_EQ(e.ErrorNumber, 0);
  }
  EXPECT_EQ(r.URL(), "http://127.0.0.1:1/x");
  EXPECT_EQ(r.HTTPStatusCode(), 0);
  EXPECT_EQ(r.Headers(), nullptr);
  EXPECT_FALSE(CurlRequestProbe::Runner(r).IsRunning());
}

// A second SetRequestHeader for a name replaces its value. A value set straight on the returned
// dictionary is serialized like the others, in the order set.
TEST(CurlRequestTest, RequestHeaders) {
  CurlRequest r;
  r.SetRequestHeader("A", "1");
  r.SetRequestHeader("A", "2");
  EXPECT_EQ(r.GetRequestHeaders()->Value("A").StringValue(), "2");
  r.GetRequestHeaders()->SetValue("B", "3");
  EXPECT_EQ(CurlRequestProbe::SerializeRequestHeaders(r), "-H 'A: 2' -H 'B: 3'");
  r.ClearRequestHeaders();
  EXPECT_EQ(r.GetRequestHeaders()->KeyCount(), 0);
}

class CurlServerTest : public NetTest::ServerTest {};

// The POST with a file leaves File() empty. The GET that follows on the same object clears the
// results at once, giving status -1 and an empty header dictionary. Only one ContentReceived
// comes, with no error or file event.
TEST_F(CurlServerTest, AsyncGetReportsEachPieceAndNothingAtTheEnd) {
  server.Route("GET", "/one", LocalServer::Response::With(200, "body"));
  CurlRequest r;
  Heard heard;
  heard.Bind(r);
  auto file = std::make_shared<FolderItem>(Support::TempDir() + "/unused");
  r.SendAsync("POST", server.BaseURL() + "/none", Dict({{"a", "1"}}), 5, file);
  EXPECT_EQ(r.File(), nullptr);  // an upload never becomes the target
  r.SendAsync("GET", server.BaseURL() + "/one", nullptr, 5, nullptr);
  EXPECT_EQ(r.HTTPStatusCode(), -1);
  EXPECT_EQ(r.Content(), "");
  EXPECT_EQ(r.Headers()->KeyCount(), 0);
  ASSERT_TRUE(Testing::WaitForTransfers(5000));
  ASSERT_EQ(heard.contents.size(), 1u);
  EXPECT_EQ(heard.contents[0], std::make_pair(int64{200}, String("body")));
  EXPECT_EQ(r.Headers()->Lookup("Content-Length", "").StringValue(), "4\r");
  EXPECT_TRUE(heard.errors.empty());
  EXPECT_TRUE(heard.files.empty());
}

// curl would read brackets and braces in an address as a list of addresses and send one request
// for each; an address from a server is one address.
TEST_F(CurlServerTest, BracketsAndBracesInAnAddressMakeOneRequest) {
  // A range, a list and an unclosed brace must each reach the server as exactly one request, with
  // the path unchanged.
  for (const String path : {"/a[1-3].png", "/a{b,c}.png", "/a{b.png"}) {
    SCOPED_TRACE(path);
    server.Route("GET", path, LocalServer::Response::With(200, "img"));
    const size_t before = server.Requests().size();
    CurlRequest r;
    r.SendSync("GET", server.BaseURL() + path, nullptr, 5, nullptr);
    EXPECT_EQ(r.HTTPStatusCode(), 200);
    ASSERT_EQ(server.Requests().size(), before + 1);
    EXPECT_EQ(server.Requests().back().path, path);
  }
}

// The second event carries status -1 and repeats the first piece's content, matching the parse
// test of a second piece inside the body.
TEST_F(CurlServerTest, AReplyInTwoPiecesRaisesTwoEvents) {
  String body(20000, 'a');
  server.Route("GET", "/two", LocalServer::Response::With(200, body, LocalServer::Mode::TwoPieces, 700, 16000));
  CurlRequest r;
  Heard heard;
  heard.Bind(r);
  r.SendAsync("GET", server.BaseURL() + "/two", nullptr, 5, nullptr);
  ASSERT_TRUE(Testing::WaitUntil([&] { return heard.contents.size() >= 2; }, 5000));
  EXPECT_EQ(heard.contents.front().first, 200);
  EXPECT_EQ(heard.contents.back().first, -1);
  EXPECT_EQ(heard.contents.back().second, heard.contents.front().second);  // the first piece's content
}

// The target holds old before each case. A whole reply replaces it. A cut-short reply ends in its
// error and leaves old, and the unrouted path leaves old without an error. Only ad.png remains in
// the folder afterwards.
TEST_F(CurlServerTest, GetToAFile) {
  String body(5000, 'x');
  server.Route("GET", "/whole", LocalServer::Response::With(200, body));
  server.Route("GET", "/short", LocalServer::Response::With(200, body, LocalServer::Mode::CutShort, 0, 1000));
  String dir = Support::TempDir() + "/ads";
  std::filesystem::create_directories(dir);
  struct Case {
    String path;
    bool placed;
    int64 error;
  } cases[] = {{"/whole", true, 0}, {"/short", false, 18}, {"/missing", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Support::WriteFile(dir + "/ad.png", "old");
    auto target = std::make_shared<FolderItem>(dir + "/ad.png");
    CurlRequest r;
    Heard heard;
    heard.Bind(r);
    r.SendAsync("GET", server.BaseURL() + c.path, nullptr, 5, target);
    EXPECT_EQ(r.File(), target);
    ASSERT_TRUE(Testing::WaitUntil([&] { return heard.Ended(); }, 5000));
    EXPECT_EQ(Support::ReadFile(dir + "/ad.png"), c.placed ? body : "old");
    EXPECT_EQ(NetTest::FilesIn(dir), std::vector<String>{"ad.png"});  // no temporary file left
    if (c.error) {
      EXPECT_EQ(heard.errors, std::vector<int64>{c.error});
      EXPECT_EQ(r.ErrorCode(), c.error);
    } else {
      EXPECT_EQ(heard.files, std::vector<bool>{true});
      ASSERT_FALSE(heard.contents.empty());
      EXPECT_EQ(heard.contents[0].second, "");  // only the header block came through the output
    }
  }
}

// A reply held in memory stops once curl's output, headers and body together, passes the limit:
// output of exactly the limit ends well, one byte more ends in curl's error for a reply past its
// limit, whether or not the body's length was announced. The headers are measured with curl
// itself.
TEST_F(CurlServerTest, AReplyInMemoryStopsOnceTheOutputPassesTheLimit) {
  constexpr int64 kLimit = 256 * 1024;
  for (bool announced : {false, true}) {
    SCOPED_TRACE(announced ? "announced" : "not announced");
    auto answer = [announced](size_t bytes) {
      return LocalServer::Response::With(200, String(bytes, 'm'),
                                         announced ? LocalServer::Mode::Normal : LocalServer::Mode::Chunked);
    };
    server.Route("GET", "/m", answer(10));
    // The system's curl, run directly with the same --include, measures the header bytes for a
    // 10-byte body as its whole output minus 10.
    FILE* pipe = ::popen(("curl -q --silent --http1.1 --include " + server.BaseURL() + "/m").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    String output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ASSERT_EQ(0, ::pclose(pipe));
    const int64 headers = static_cast<int64>(output.size()) - 10;
    // An announced length grows with the body: the headers of a body of the limit's length.
    const int64 room = kLimit - headers - (announced ? 4 : 0);
    ASSERT_GT(room, 0);
    for (int64 over : {0, 1}) {
      SCOPED_TRACE(over);
      // With over at 0 the output is exactly kLimit bytes, and with over at 1 it is one byte more.
      server.Route("GET", "/m", answer(static_cast<size_t>(room + over)));
      CurlRequest r;
      Heard heard;
      heard.Bind(r);
      r.MaxBytes = kLimit;
      r.SendAsync("GET", server.BaseURL() + "/m", nullptr, 30, nullptr);
      ASSERT_TRUE(Testing::WaitForTransfers(20000));
      EXPECT_EQ(heard.errors, over ? std::vector<int64>{63} : std::vector<int64>{});
      if (!over) {
        EXPECT_FALSE(heard.contents.empty());
      }
    }
  }
}

TEST_F(CurlServerTest, AnUnreachablePortEndsInAnErrorOnly) {
  // Starting and then stopping a server yields an address whose port nothing listens on any more.
  LocalServer gone;
  ASSERT_TRUE(gone.Start());
  String url = gone.BaseURL() + "/x";
  gone.Stop();
  CurlRequest r;
  Heard heard;
  heard.Bind(r);
  r.SendAsync("GET", url, nullptr, 2, nullptr);
  ASSERT_TRUE(Testing::WaitUntil([&] { return heard.Ended(); }, 5000));
  // The failed connection gives exactly one error and no content event.
  EXPECT_EQ(heard.errors, std::vector<int64>{7});
  EXPECT_TRUE(heard.contents.empty());
}

// When SendSync returns, the status and content are already set, and the parameters have arrived
// as the query of the target.
TEST_F(CurlServerTest, SyncGetHasTheResultsWhenItReturns) {
  server.Route("GET", "/s", LocalServer::Response::With(404, "nope"));
  CurlRequest r;
  r.SendSync("GET", server.BaseURL() + "/s", Dict({{"k", "v"}}), 5, nullptr);
  EXPECT_EQ(r.HTTPStatusCode(), 404);
  EXPECT_EQ(r.Content(), "nope");
  EXPECT_EQ(server.Requests().back().target, "/s?k=v");
}

// A Shell runs synchronously by default, so Result and ExitCode are ready when Execute returns. In
// asynchronous mode Execute returns at once with the exit code back at 0. DataAvailable then reads
// the output while the code is still 0, Completed comes once, and only then is the code 5.
TEST(ShellTest, SynchronousAndAsynchronousRuns) {
  Shell sh;
  sh.Execute("printf 'a b'; exit 3");
  EXPECT_EQ(sh.Result(), "a b");
  EXPECT_EQ(sh.ExitCode(), 3);

  String got;
  int completed = 0;
  int64 exitWhileRunning = -99;
  sh.DataAvailable.AddHandler([&](Shell& s) {
    exitWhileRunning = s.ExitCode();
    got += s.ReadAll();
  });
  sh.Completed.AddHandler([&](Shell&) { ++completed; });
  sh.ExecuteMode = Shell::ExecuteModes::Asynchronous;
  sh.Execute("printf one; sleep 0.3; printf two; exit 5");
  EXPECT_EQ(sh.ExitCode(), 0);
  ASSERT_TRUE(Testing::WaitUntil([&] { return completed == 1; }, 5000));
  EXPECT_EQ(got, "onetwo");
  EXPECT_EQ(exitWhileRunning, 0);
  EXPECT_EQ(sh.ExitCode(), 5);
}

// The command starts sleep in the background, writes its pid and waits. Destroying the running
// Shell must end both the shell and that sleep, and must raise no Completed.
TEST(ShellTest, AReleasedShellEndsItsChildAndWhatItStarted) {
  String pidFile = Support::TempDir() + "/pid";
  int completed = 0;
  {
    auto sh = std::make_unique<Shell>();
    sh->Completed.AddHandler([&](Shell&) { ++completed; });
    sh->ExecuteMode = Shell::ExecuteModes::Asynchronous;
    sh->Execute("sleep 30 & echo $! > '" + pidFile + "'; wait");
    ASSERT_TRUE(Testing::WaitUntil([&] { return Support::ReadFile(pidFile).size() > 1; }, 5000));
  }
  int pid = std::stoi(Support::ReadFile(pidFile));
  // Polled for up to 3 seconds, since an ended process may take a moment to vanish or turn into a
  // zombie.
  EXPECT_TRUE(Testing::WaitUntil([&] { return ProcessEnded(pid); }, 3000)) << "sleep " << pid << " still runs";
  EXPECT_EQ(Shell::ChildrenRunning(), 0);
  // An event that never comes marks nothing: a short window in which a late one would arrive.
  Testing::ProcessEvents(100);
  EXPECT_EQ(completed, 0);
  // Kills the sleep if the test failed, so no 30-second process outlives the run.
  if (!ProcessEnded(pid)) ::kill(pid, SIGKILL);
}

// The handler destroys the Shell that is raising the event. Its child must still be ended, and
// later event processing must not touch the released object.
TEST(ShellTest, ReleasingTheShellFromItsOwnHandler) {
  auto sh = std::make_unique<Shell>();
  bool released = false;
  sh->DataAvailable.AddHandler([&](Shell&) {
    sh.reset();
    released = true;
  });
  sh->ExecuteMode = Shell::ExecuteModes::Asynchronous;
  sh->Execute("echo hi; sleep 30");
  ASSERT_TRUE(Testing::WaitUntil([&] { return released; }, 5000));
  EXPECT_EQ(Shell::ChildrenRunning(), 0);
  Testing::ProcessEvents(50);  // the process object's deferred release runs, and nothing after it
}
