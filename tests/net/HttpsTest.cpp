// HTTPS on both transports against the local server. The client trusts a certificate authority
// made for the test, handed over as each transport's users do: Qt's default TLS configuration,
// and curl's CA file in the environment the child inherits. A certificate that authority signed
// for this host is taken; one it signed for another name, or one of another authority, is
// refused (a self-signed one: BTSocketTest).
#include <cstdlib>
#include <optional>

#include "NetTest.h"

using Support::LocalServer;

namespace {

// An environment variable set for one scope, then restored.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const String& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<String> old_;
};

struct Certificate {
  String cert, key;
};

}  // namespace

class HttpsTest : public NetTest::EachTransport {
 protected:
  void TearDown() override {
    Testing::ForgetTrustedAuthorities();
    EachTransport::TearDown();
  }
};

TEST_P(HttpsTest, OnlyACertificateOfTheTrustedAuthorityForThisHostIsTaken) {
  const String dir = Support::TempDir() + "/tls";
  Support::CertificateAuthority trusted, other;
  Certificate good, otherName, otherAuthority;
  if (!Support::MakeCertificateAuthority(dir + "/trusted", trusted) ||
      !Support::MakeCertificateAuthority(dir + "/other", other) ||
      !Support::MakeSignedCertificate(trusted, dir + "/good", "IP:127.0.0.1,DNS:localhost", good.cert, good.key) ||
      !Support::MakeSignedCertificate(trusted, dir + "/name", "DNS:other.example", otherName.cert, otherName.key) ||
      !Support::MakeSignedCertificate(other, dir + "/foreign", "IP:127.0.0.1,DNS:localhost", otherAuthority.cert,
                                      otherAuthority.key))
    GTEST_SKIP() << "the openssl tool could not make the test certificates";
  ASSERT_TRUE(Testing::TrustCertificateAuthority(trusted.certFile));
  ScopedEnvironment curlAuthorities("CURL_CA_BUNDLE", trusted.certFile);

  struct Case {
    const char* name;
    Certificate certificate;
    bool taken;
  } cases[] = {
      {"signed by the trusted authority for this host", good, true},
      {"signed by the trusted authority for another name", otherName, false},
      {"signed by another authority", otherAuthority, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalServer tls(c.certificate.cert, c.certificate.key);
    ASSERT_TRUE(tls.Start());
    tls.Route("GET", "/secret", LocalServer::Response::With(200, "secret"));
    NetTest::RecordingSocket socket;
    socket.Get(tls.BaseURL() + "/secret", 5);
    ASSERT_TRUE(Testing::WaitForTransfers(10000));
    EXPECT_EQ(tls.RequestCount(), c.taken ? 1u : 0u);
    if (c.taken) {
      ASSERT_FALSE(socket.replies.empty());
      EXPECT_EQ(socket.replies.front(), std::make_pair(int64{200}, String("secret")));
    } else {
      EXPECT_TRUE(socket.replies.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, HttpsTest, ::testing::Values(NetTest::kCurl, NetTest::kPlatformClient),
                         NetTest::TransportName);
