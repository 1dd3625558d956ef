// The backend addresses by stage code, and the comparison of dotted versions.
#include <gtest/gtest.h>

#include "BackendTestSupport.h"
#include "backend/CompareVersion.h"
#include "backend/Endpoints.h"
#include "platform/Seams.h"

using BackendTest::WindowTest;

// The URL functions read StageCode on every call. Stage 0 gives the local server; 1, 3 and -1 all
// give the production address.
TEST_F(WindowTest, EndpointsFollowTheStageCodeAtEveryRead) {
  struct Case {
    int64 stage;
    const char* base;
  };
  Seams::Current().backendBaseURL = "";  // the build's own addresses
  for (const Case& c : {Case{0, "http://localhost:3000"}, Case{1, "https://backend.example.com"},
                        Case{3, "https://backend.example.com"}, Case{-1, "https://backend.example.com"}}) {
    SCOPED_TRACE(c.stage);
    app->StageCode = c.stage;
    EXPECT_EQ(String(c.base) + "/backend/launch", API::getAdsURL());
    EXPECT_EQ(String(c.base) + "/backend/click", API::clickAdURL());
    EXPECT_EQ(String(c.base) + "/backend/latest-version.json", API::checkForUpdatesURL());
  }
}

// A non-empty seam replaces the base address whatever the stage, here for stages 0 and 3.
TEST_F(WindowTest, BaseAddressSeamOverridesEveryStage) {
  Seams::Current().backendBaseURL = "http://127.0.0.1:40123";
  for (int64 stage : {0, 3}) {
    app->StageCode = stage;
    EXPECT_EQ("http://127.0.0.1:40123/backend/launch", API::getAdsURL());
    EXPECT_EQ("http://127.0.0.1:40123/backend/click", API::clickAdURL());
    EXPECT_EQ("http://127.0.0.1:40123/backend/latest-version.json", API::checkForUpdatesURL());
  }
}

// The first four dot-separated parts are compared as numbers, giving -1, 0 or 1. Missing or empty
// parts count as 0, and a fifth part is ignored.
TEST(CompareVersionTest, FirstFourComponentsByNumericValue) {
  struct Case {
    const char* a;
    const char* b;
    int64 expected;
  };
  const Case cases[] = {
      {"2.0.1.8", "2.0.1.8", 0},    {"2.0.1.8", "2.0.1.10", -1},  {"2.0.1.10", "2.0.1.8", 1},
      {"2.0.2", "2.0.1.9", 1},      {"10.11.6", "10.12.0", -1},   {"10.12.0", "10.12.0", 0},
      {"11.2.3", "10.12.0", 1},     {"10.12", "10.12.0", 0},      {"1.05", "1.5", 0},
      {"2.0.1.8.7", "2.0.1.8", 0},  {"2.0.1.8.9", "2.0.1.8.1", 0}, {"", "0.0.0.0", 0},
      {"2..1", "2.0.1", 0},         {"3", "2.9.9.9", 1},          {"2.9.9.9", "3", -1},
      {"1.9", "1.10", -1},          {"3.0.0.1", "3", 1},
      // Beyond the 64-bit range the values saturate rather than overflow.
      {"1e300", "9223372036854775807", 0}, {"-1e300", "0", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Utils::CompareVersion(c.a, c.b)) << c.a << " vs " << c.b;
}
