// The network side of the test driver: waiting for transfers to end, and trusting a test's own
// certificate authority.
#include <QSslCertificate>
#include <QSslConfiguration>

#include <optional>

#include "../QtSupport.h"
#include "../Shell.h"
#include "../TransferQueue.h"
#include "../URLConnection.h"
#include "Testing.h"

namespace Testing {

namespace {
// The default TLS configuration saved by the first trust call. It is empty when there is nothing
// to restore.
std::optional<QSslConfiguration> configurationBefore;
}  // namespace

// Counts queued transfers, URL requests in flight and running shell children together, so a wait
// covers all three.
int64 TransfersUnderWay() {
  return TransferQueue::Waiting() + URLConnection::RequestsUnderWay() + Shell::ChildrenRunning();
}

bool WaitForTransfers(int timeoutMs, int64 remaining) {
  // remaining is captured by value. With 0 the wait lasts until every transfer ends; with 1, one
  // long request may go on.
  return WaitUntil([remaining] { return TransfersUnderWay() <= remaining; }, timeoutMs);
}

bool TrustCertificateAuthority(const String& pemFile) {
  QList<QSslCertificate> authorities = QSslCertificate::fromPath(Q(pemFile), QSsl::Pem);
  if (authorities.isEmpty()) return false;
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  // Only the first call saves, so authorities added by later calls stack up and one forget undoes
  // them all.
  if (!configurationBefore) configurationBefore = configuration;
  configuration.addCaCertificates(authorities);
  QSslConfiguration::setDefaultConfiguration(configuration);
  return true;
}

void ForgetTrustedAuthorities() {
  if (!configurationBefore) return;
  QSslConfiguration::setDefaultConfiguration(*configurationBefore);
  configurationBefore.reset();
}

}  // namespace Testing
