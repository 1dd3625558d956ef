#include "URLConnection.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "Application.h"
#include "Entry.h"
#include "QtSupport.h"

struct URLConnection::Impl {
  URLConnection* owner = nullptr;
  QNetworkAccessManager* nam = nullptr;
  QByteArray content;
  QString mimeType;
  bool hasContent = false;
  int dispatching = 0;  // >0 while a reply's handler raises ContentReceived
};

namespace {

int64 requestsUnderWay = 0;  // main thread only

// Counts its reply as under way for as long as the reply lives: a reply is released once handled
// (deleteLater) or with its manager.
class UnderWay : public QObject {
 public:
  explicit UnderWay(QObject* reply) : QObject(reply) { ++requestsUnderWay; }
  ~UnderWay() override { --requestsUnderWay; }
};

struct Transfer {
  String url;
  std::unique_ptr<QSaveFile> file;  // only for a GET to a file
  bool timedOut = false;
  bool writeFailed = false;
};

int64 StatusOf(QNetworkReply* reply) {
  return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toLongLong();
}

// The reply came with an HTTP status, and its body arrived whole: success or an error status.
// Transport failures (refused, reset, cut short, TLS, cancelled) come without one or below 100;
// a body broken off after the headers (a bad chunk, a reset HTTP/2 stream) keeps its status 200
// but comes with an error, so only an error status may come with one.
bool HasHTTPReply(QNetworkReply* reply) {
  if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return false;
  auto err = reply->error();
  if (err == QNetworkReply::NoError) return true;
  return StatusOf(reply) >= 400 && err >= QNetworkReply::ContentAccessDenied && err != QNetworkReply::ProtocolFailure;
}

// Body bytes of a 200 reply go to the temporary file; any other reply's bytes are dropped.
void SpoolToFile(QNetworkReply* reply, Transfer& t) {
  QByteArray data = reply->readAll();
  if (t.writeFailed || StatusOf(reply) != 200) return;
  if (!t.file->isOpen() && !t.file->open(QIODevice::WriteOnly)) {
    t.writeFailed = true;
    return;
  }
  if (t.file->write(data) != data.size()) t.writeFailed = true;
}

}  // namespace

URLConnection::URLConnection() : impl_(std::make_shared<Impl>()) { impl_->owner = this; }

URLConnection::~URLConnection() {
  impl_->owner = nullptr;
  if (!impl_->nam) return;
  for (auto* reply : impl_->nam->findChildren<QNetworkReply*>()) {
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->abort();
  }
  // Inside a reply's own handler the manager (and so the reply) may not be deleted yet.
  if (impl_->dispatching > 0) {
    impl_->nam->deleteLater();
  } else {
    delete impl_->nam;
  }
}

int64 URLConnection::RequestsUnderWay() { return requestsUnderWay; }

void URLConnection::SetRequestContent(const String& content, const String& mimeType) {
  impl_->content = QByteArray(content.data(), static_cast<qsizetype>(content.size()));
  impl_->mimeType = Q(mimeType);
  impl_->hasContent = true;
}

void URLConnection::Send(const String& method, const String& url, int64 timeoutSeconds) {
  Start(method, url, nullptr, timeoutSeconds);
}

void URLConnection::Send(const String& method, const String& url, std::shared_ptr<FolderItem> file,
                         int64 timeoutSeconds) {
  Start(method, url, std::move(file), timeoutSeconds);
}

void URLConnection::Start(const String& method, const String& urlText, std::shared_ptr<FolderItem> file,
                          int64 timeoutSeconds) {
  QUrl url(Q(urlText), QUrl::StrictMode);
  QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) return;

  if (!impl_->nam) impl_->nam = new QNetworkAccessManager();
  QNetworkRequest request(url);
  if (impl_->hasContent) request.setHeader(QNetworkRequest::ContentTypeHeader, impl_->mimeType);

  QNetworkReply* reply = nullptr;
  QByteArray verb = QByteArray::fromStdString(method);
  if (verb == "GET" && !impl_->hasContent) {
    reply = impl_->nam->get(request);
  } else if (verb == "POST") {
    reply = impl_->nam->post(request, impl_->content);
  } else if (impl_->hasContent) {
    reply = impl_->nam->sendCustomRequest(request, verb, impl_->content);
  } else {
    reply = impl_->nam->sendCustomRequest(request, verb);
  }

  new UnderWay(reply);

  auto transfer = std::make_shared<Transfer>();
  transfer->url = urlText;
  if (file) {
    transfer->file = std::make_unique<QSaveFile>(Q(file->NativePath()));
    transfer->file->setDirectWriteFallback(false);  // never write into the target itself
  }
  if (!AllowCertificateValidation) {
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
  }
  if (timeoutSeconds > 0) {
    int ms = static_cast<int>(std::min<int64>(timeoutSeconds, 24LL * 3600) * 1000);
    QTimer::singleShot(ms, reply, [reply, transfer] {
      transfer->timedOut = true;
      reply->abort();
    });
  }
  if (transfer->file) {
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer] { SpoolToFile(reply, *transfer); });
  }

  std::weak_ptr<Impl> weak = impl_;
  QObject::connect(reply, &QNetworkReply::finished, reply, Platform::Guarded([weak, reply, transfer] {
    reply->deleteLater();
    bool replied = !transfer->timedOut && HasHTTPReply(reply);
    int64 status = replied ? StatusOf(reply) : 0;
    String content;
    if (transfer->file) {
      SpoolToFile(reply, *transfer);
      if (replied && status == 200) {
        // An empty body still makes an (empty) file; a file that cannot be written is a failure.
        bool ok = !transfer->writeFailed &&
                  (transfer->file->isOpen() || transfer->file->open(QIODevice::WriteOnly)) &&
                  transfer->file->commit();
        if (!ok) replied = false;
      }
      if (transfer->file->isOpen()) transfer->file->cancelWriting();
      transfer->file.reset();  // an uncommitted temporary file is removed here
    } else if (replied) {
      QByteArray body = reply->readAll();
      content.assign(body.constData(), static_cast<size_t>(body.size()));
    }
    if (!replied) return;
    auto impl = weak.lock();
    if (!impl || !impl->owner) return;
    DispatchDepth depth(impl->dispatching);
    URLConnection* owner = impl->owner;
    owner->ContentReceived.Raise(*owner, transfer->url, status, content);
  }));
}
