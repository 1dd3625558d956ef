/*
 * Implements the shared network-test helpers: a curl wrapper that records each run's arguments to
 * a file and then runs /usr/bin/curl, a server fixture that clears proxy variables and points the
 * backend at the local server, and a sorted directory listing.
 */
#include "NetTest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace NetTest {

// The script empties the file first, so it holds only the last run's arguments; NUL separators
// keep arguments with spaces or newlines whole.
RecordingCurl::RecordingCurl()
    : argvFile_(Support::TempDir() + "/curl-arguments"),
      command_("curl", ": > '" + argvFile_ + "'\n"
                       "for a in \"$@\"; do printf '%s\\0' \"$a\" >> '" + argvFile_ + "'; done\n"
                       "exec /usr/bin/curl \"$@\"\n") {}

bool RecordingCurl::Ran() const { return fs::exists(argvFile_); }

// The error_code overload keeps a missing file from throwing.
void RecordingCurl::Forget() const {
  std::error_code ec;
  fs::remove(argvFile_, ec);
}

std::vector<String> RecordingCurl::LastArguments() const {
  std::vector<String> args;
  String all = Support::ReadFile(argvFile_);
  size_t start = 0;
  // Only NUL-terminated pieces count: "-s\0url\0" gives {"-s", "url"}, and bytes after the last
  // NUL are dropped.
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == '\0') {
      args.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  }
  return args;
}

void ServerTest::SetUp() {
  // Proxy variables are unset so that requests go straight to 127.0.0.1.
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    unsetenv(name);
  ASSERT_TRUE(server.Start());
  Seams::Current().backendBaseURL = server.BaseURL();
}

void ServerTest::TearDown() { server.Stop(); }

std::vector<String> FilesIn(const String& dir) {
  std::vector<String> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Sorting keeps comparisons with expected lists independent of directory order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace NetTest
