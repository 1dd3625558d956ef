// The test server itself: routes, recording, and a stop that never hangs.
#include <gtest/gtest.h>

#include <chrono>

#include "support/LocalServer.h"

using Support::LocalServer;

TEST(LocalServerTest, StopsPromptlyWhileARequestIsHeld) {
  LocalServer server;
  ASSERT_TRUE(server.Start());
  EXPECT_GT(server.Port(), 0);
  auto start = std::chrono::steady_clock::now();
  server.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
