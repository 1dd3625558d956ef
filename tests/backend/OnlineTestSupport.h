// Shared set-up of the online tests: the application object, a real local backend behind the
// base-address seam, and the transport chosen through the system version.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "BackendTestSupport.h"
#include "platform/Seams.h"
#include "platform/testing/Testing.h"
#include "support/LocalServer.h"

namespace OnlineTest {

using Support::LocalServer;

// The system versions that pick each transport.
inline constexpr const char* kCurl = "10.11.6";
inline constexpr const char* kPlatformClient = "10.15.7";

inline String TransportName(const ::testing::TestParamInfo<const char*>& info) {
  return String(info.param) == kCurl ? "Curl" : "PlatformClient";
}

class Online : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    Support::StartApplication();
    Seams::Current().systemVersion = GetParam();
    ASSERT_TRUE(server.Start());
    Seams::Current().backendBaseURL = server.BaseURL();
  }
  void TearDown() override { server.Stop(); }

  // The requests the server has seen for method and path.
  size_t Seen(const String& method, const String& path) const {
    size_t n = 0;
    for (const auto& r : server.Requests())
      if (r.method == method && r.path == path) ++n;
    return n;
  }
  // The GETs below "/img/".
  size_t ImageRequests() const {
    size_t n = 0;
    for (const auto& r : server.Requests())
      if (r.path.rfind("/img/", 0) == 0) ++n;
    return n;
  }
  String Img(const String& name) const { return server.BaseURL() + "/img/" + name; }

  LocalServer server;
};

inline LocalServer::Response Reply(const String& body, int status = 200) {
  LocalServer::Response r;
  r.status = status;
  r.body = body;
  r.contentType = "application/json";
  return r;
}

inline LocalServer::Response Image(const String& bytes) {
  LocalServer::Response r;
  r.body = bytes;
  r.contentType = "image/png";
  return r;
}

// An ad record as JSON text.
inline String Ad(const String& fileName, const String& url, int64 ms = 1000) {
  return R"({"filename": ")" + fileName + R"(", "filepath": ")" + url +
         R"(", "url": "https://shop.example.com", "description": "d", "msToShow": )" + std::to_string(ms) + "}";
}

// Writes "Settings.json" with a banner set of that date and "ads" array text.
inline void StoreBannerSet(int64 date, const String& adsJson) {
  Support::WriteFile(BackendTest::SettingsDir() + "/Settings.json",
                     R"({"Banners": {"date": )" + std::to_string(date) + R"(, "ads": )" + adsJson + "}}");
}

// The names in a folder, sorted; empty when it does not exist.
inline std::vector<String> Listing(const String& dir) {
  std::vector<String> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace OnlineTest
