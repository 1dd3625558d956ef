// The test server itself: routes, recording, and a stop that never hangs.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/LocalServer.h"

using Support::LocalServer;

// A request held by a route that never answers (it would hold it for 20 s): Stop ends it at once
// and the client's connection closes.
TEST(LocalServerTest, StopsPromptlyWhileARequestIsHeld) {
  LocalServer server;
  ASSERT_TRUE(server.Start());
  server.Route("GET", "/held", LocalServer::Response::With(200, "", LocalServer::Mode::Never));

  int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(client, 0);
  timeval limit{10, 0};  // a read that outlives a prompt stop fails the test instead of hanging
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(server.Port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const char request[] = "GET /held HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_EQ(::send(client, request, sizeof request - 1, 0), static_cast<ssize_t>(sizeof request - 1));
  // The request is recorded before its route runs.
  for (int i = 0; i < 500 && server.RequestCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(server.RequestCount(), 1u);

  auto start = std::chrono::steady_clock::now();
  server.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The held request ends: whatever the server still sends, the connection then closes.
  char buffer[4096];
  ssize_t n;
  while ((n = ::recv(client, buffer, sizeof buffer, 0)) > 0) {
  }
  EXPECT_EQ(n, 0) << "the connection was not closed";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ::close(client);
}
