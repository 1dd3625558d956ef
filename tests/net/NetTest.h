// Shared pieces of the network tests: access to the curl request's internals, a local server
// per test, a curl on the search path that records its arguments, and waiting with events.
#pragma once
#include <gtest/gtest.h>

#include "net/BTSocket.h"
#include "net/CurlRequest.h"
#include "platform/Dictionary.h"
#include "platform/JSONItem.h"
#include "platform/Text.h"
#include "platform/Seams.h"
#include "platform/testing/Testing.h"
#include "support/LocalServer.h"
#include "support/Support.h"

struct CurlRequestProbe {
  static int64 ParseStatusCode(const String& line) { return CurlRequest::ParseStatusCode(line); }
  static String GetFirstLineAndRemove(std::vector<String>& lines) { return CurlRequest::GetFirstLineAndRemove(lines); }
  static String SerializeRequestHeaders(const CurlRequest& r) { return r.SerializeRequestHeaders(); }
  // The response fields as a send leaves them, then one parse.
  static void Reset(CurlRequest& r) {
    r.theHeaders = std::make_shared<Dictionary>();
    r.theHTTPStatusCode = -1;
    r.theContent.clear();
    r.theErrorCode = 0;
  }
  static void Parse(CurlRequest& r, const String& output) { r.ParseResponse(output); }
  static Shell& Runner(CurlRequest& r) { return *r.sh; }
  static std::vector<String> GetPieces(const CurlRequest& r, const String& url, std::shared_ptr<Dictionary> params,
                                       int64 timeout, std::shared_ptr<FolderItem> file) {
    return r.GetCommandPieces(url, params, timeout, file);
  }
  static std::vector<String> PostPieces(const CurlRequest& r, const String& url, std::shared_ptr<Dictionary> params,
                                        int64 timeout, std::shared_ptr<FolderItem> file) {
    return r.PostCommandPieces(url, params, timeout, file);
  }
};

namespace NetTest {

inline std::shared_ptr<Dictionary> Dict(std::initializer_list<std::pair<String, Variant>> entries) {
  auto d = std::make_shared<Dictionary>();
  for (const auto& [k, v] : entries) d->SetValue(k, v);
  return d;
}

// A curl first on the search path that writes its arguments (NUL-separated) to a file, then
// runs the real one. Installed for one test.
class RecordingCurl {
 public:
  RecordingCurl();
  // The arguments of the last run; empty when curl has not run.
  std::vector<String> LastArguments() const;
  bool Ran() const;
  void Forget() const;

 private:
  String argvFile_;
  Support::CommandOnPath command_;
};

// A request-layer subclass that records its replies.
class RecordingSocket : public API::BTSocket {
 public:
  RecordingSocket() { ContentReceived.AddHandler(this, &RecordingSocket::OnContent); }
  ~RecordingSocket() override { ContentReceived.RemoveHandler(this, &RecordingSocket::OnContent); }
  std::vector<std::pair<int64, String>> replies;

 private:
  void OnContent(int64 status, const String& content) { replies.emplace_back(status, content); }
};

// The test's server on 127.0.0.1, and no proxy in the way.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  Support::LocalServer server;
};

// Names of the files in dir.
std::vector<String> FilesIn(const String& dir);

// The system versions that pick each transport of the request layer.
inline constexpr const char* kCurl = "10.11.6";
inline constexpr const char* kPlatformClient = "10.15.7";
inline String TransportName(const ::testing::TestParamInfo<const char*>& info) {
  return String(info.param) == kCurl ? "curl" : "platform";
}

// A server test run once on each transport (instantiate with ::testing::Values(kCurl,
// kPlatformClient) and TransportName).
class EachTransport : public ServerTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    Seams::Current().systemVersion = GetParam();
  }
  bool Curl() const { return String(GetParam()) == kCurl; }
};

}  // namespace NetTest
