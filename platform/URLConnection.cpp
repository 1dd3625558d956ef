#include "URLConnection.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Entry.h"
#include "Exceptions.h"
#include "QtSupport.h"
#include "TransferQueue.h"

namespace {

// The one manager of the whole program, made when the first request starts: a manager has its
// own thread, sockets and event descriptors, so one per request ran the program out of them.
QNetworkAccessManager* g_manager = nullptr;

QNetworkAccessManager* Manager() {
  if (!g_manager) g_manager = new QNetworkAccessManager(QCoreApplication::instance());
  return g_manager;
}

// How far Qt's network thread reads ahead of us; the rest waits in the socket.
constexpr qint64 kReadAheadBytes = 1 << 20;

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
  QNetworkRequest request;
  QByteArray verb, content;
  bool hasContent = false;
  bool ignoreCertificateErrors = false;
  int64 timeoutSeconds = 0;
  int64 maxBytes = -1;
  std::shared_ptr<const FolderTotal> folderLimit;
  std::shared_ptr<FolderItem> target;  // a GET to a file
  int64 heldBytes = 0;                 // what the target's folder held beside it when the part began
  std::shared_ptr<FolderItem> part;    // its temporary file, beside the target
  int fd = -1;                         // part, open for writing
  int64 received = 0;
  QByteArray body;  // a reply that is not going to a file
  bool timedOut = false;
  bool failed = false;
  QNetworkReply* reply = nullptr;  // while it runs
  std::shared_ptr<TransferQueue::Turn> turn;

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() { DiscardPart(); }

  void DiscardPart() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!part) return;
    try {
      part->Remove();
    } catch (const IOException&) {
      // A leftover is removed at the next start.
    }
    part.reset();
  }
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

// The transfer ends without a reply; whatever it wrote goes.
void Fail(QNetworkReply* reply, Transfer& t) {
  t.failed = true;
  t.DiscardPart();
  reply->abort();  // raises finished at once
}

// The temporary file is made in the target's own folder, never through a link: the name is new
// (made exclusively) and the final rename replaces whatever the target's name is, link or file.
bool OpenPart(Transfer& t) {
  if (t.fd >= 0) return true;
  try {
    t.part = t.target->CreateTemporarySibling();
  } catch (const IOException&) {
    return false;
  }
  t.fd = ::open(t.part->NativePath().c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (t.fd >= 0 && t.folderLimit) t.heldBytes = t.folderLimit->HeldBeside(*t.target);
  return t.fd >= 0;
}

// Whether data may still be written: the folder's total beside what making room would leave (as
// it was when the part began; room is made, and the total checked again, before the file takes
// its name) and the volume's reserve, which other transfers and programs share, so it is asked at
// every write.
bool Fits(const Transfer& t, const QByteArray& data) {
  if (t.folderLimit && t.heldBytes + t.received > t.folderLimit->MaxBytes()) return false;
  return Volume::RoomAboveReserve(t.fd, t.part->NativePath()) >= data.size();
}

bool WriteAll(int fd, const QByteArray& data) {
  const char* p = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

// Takes what has arrived: a 200 body bound for a file streams into the temporary file (another
// reply's body is dropped), any other body is kept for the event. Past the limit the transfer ends.
void Take(QNetworkReply* reply, Transfer& t) {
  if (t.failed || !reply->isOpen()) return;
  QByteArray data = reply->readAll();
  if (data.isEmpty()) return;
  t.received += data.size();
  if (t.maxBytes >= 0 && t.received > t.maxBytes) return Fail(reply, t);
  if (!t.target) {
    t.body += data;
  } else if (StatusOf(reply) == 200) {
    if (!OpenPart(t) || !Fits(t, data) || !WriteAll(t.fd, data)) Fail(reply, t);
  }
}

// A body announced longer than the limit ends the transfer before it arrives.
void CheckAnnouncedLength(QNetworkReply* reply, Transfer& t) {
  if (t.failed || t.maxBytes < 0 || StatusOf(reply) / 100 == 3) return;
  QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  if (length.isValid() && length.toLongLong() > t.maxBytes) Fail(reply, t);
}

// A whole 200 body bound for a file takes the target's name (an empty body makes an empty file).
bool Place(Transfer& t) {
  if (!OpenPart(t)) return false;
  int fd = t.fd;
  t.fd = -1;
  if (::close(fd) != 0) return false;
  // Downloads that ended meanwhile count now; the file it replaces does not.
  if (t.folderLimit && !t.folderLimit->MakeRoomFor(*t.target, t.part->Length())) return false;
  try {
    t.part->Rename(t.target->Name());
  } catch (const IOException&) {
    return false;
  }
  t.part.reset();
  return true;
}

// Ends a transfer without an event: still waiting, running, or at quit.
void End(Transfer& t) {
  if (QNetworkReply* reply = t.reply) {
    t.reply = nullptr;
    QObject::disconnect(reply, nullptr, reply, nullptr);  // our handlers only
    reply->abort();
    reply->deleteLater();
  }
  t.DiscardPart();
  t.turn.reset();
}

}  // namespace

struct URLConnection::Impl {
  URLConnection* owner = nullptr;
  QByteArray content;
  QString mimeType;
  bool hasContent = false;
  std::vector<std::shared_ptr<Transfer>> transfers;  // queued or running

  void Forget(const std::shared_ptr<Transfer>& t) { transfers.erase(std::remove(transfers.begin(), transfers.end(), t), transfers.end()); }

  static void Begin(const std::weak_ptr<Impl>& weak, const std::shared_ptr<Transfer>& t);
  static void Finish(const std::weak_ptr<Impl>& weak, const std::shared_ptr<Transfer>& t, QNetworkReply* reply);
};

void URLConnection::Impl::Begin(const std::weak_ptr<Impl>& weak, const std::shared_ptr<Transfer>& t) {
  QNetworkAccessManager* nam = Manager();
  QNetworkReply* reply = nullptr;
  if (t->verb == "GET" && !t->hasContent) {
    reply = nam->get(t->request);
  } else if (t->verb == "POST") {
    reply = nam->post(t->request, t->content);
  } else if (t->hasContent) {
    reply = nam->sendCustomRequest(t->request, t->verb, t->content);
  } else {
    reply = nam->sendCustomRequest(t->request, t->verb);
  }
  t->reply = reply;
  new UnderWay(reply);
  reply->setReadBufferSize(kReadAheadBytes);
  // The finished handler holds the transfer; the others may find it gone (ended at quit).
  std::weak_ptr<Transfer> wt = t;
  if (t->ignoreCertificateErrors) {
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
  }
  if (t->timeoutSeconds > 0) {
    int ms = static_cast<int>(std::min<int64>(t->timeoutSeconds, 24LL * 3600) * 1000);
    // Precise: Qt's default for a long timer moves it by up to 5 % to share wake-ups, so a time-out
    // of a minute could end a transfer 3 s early.
    QTimer::singleShot(ms, Qt::PreciseTimer, reply, [reply, wt] {
      if (auto running = wt.lock()) running->timedOut = true;
      reply->abort();
    });
  }
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, Platform::Guarded([reply, wt] {
                     if (auto running = wt.lock()) CheckAnnouncedLength(reply, *running);
                   }));
  QObject::connect(reply, &QNetworkReply::readyRead, reply, Platform::Guarded([reply, wt] {
                     if (auto running = wt.lock()) Take(reply, *running);
                   }));
  QObject::connect(reply, &QNetworkReply::finished, reply,
                   Platform::Guarded([weak, t, reply] { Finish(weak, t, reply); }));
}

void URLConnection::Impl::Finish(const std::weak_ptr<Impl>& weak, const std::shared_ptr<Transfer>& t,
                                 QNetworkReply* reply) {
  reply->deleteLater();
  t->reply = nullptr;
  Take(reply, *t);
  t->turn.reset();  // the next transfer may start
  auto impl = weak.lock();
  if (impl) impl->Forget(t);
  bool replied = !t->timedOut && !t->failed && HasHTTPReply(reply);
  int64 status = replied ? StatusOf(reply) : 0;
  if (replied && t->target && status == 200) replied = Place(*t);
  t->DiscardPart();
  if (!replied || !impl || !impl->owner) return;
  String content;
  if (!t->target) content.assign(t->body.constData(), static_cast<size_t>(t->body.size()));
  URLConnection* owner = impl->owner;
  owner->ContentReceived.Raise(*owner, t->url, status, content);
}

URLConnection::URLConnection() : impl_(std::make_shared<Impl>()) { impl_->owner = this; }

URLConnection::~URLConnection() {
  impl_->owner = nullptr;
  auto transfers = std::move(impl_->transfers);
  impl_->transfers.clear();
  for (auto& t : transfers) End(*t);
}

int64 URLConnection::RequestsUnderWay() { return requestsUnderWay; }

void URLConnection::StopNetwork() {
  if (!g_manager) return;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // ended replies go first
  delete g_manager;  // aborts what is left and waits for its thread
  g_manager = nullptr;
}

void URLConnection::SetRequestContent(const String& content, const String& mimeType) {
  impl_->content = QByteArray(content.data(), static_cast<qsizetype>(content.size()));
  impl_->mimeType = Q(mimeType);
  impl_->hasContent = true;
}

void URLConnection::Send(const String& method, const String& url, int64 timeoutSeconds) {
  Queue(method, url, nullptr, timeoutSeconds);
}

void URLConnection::Send(const String& method, const String& url, std::shared_ptr<FolderItem> file,
                         int64 timeoutSeconds) {
  Queue(method, url, std::move(file), timeoutSeconds);
}

void URLConnection::Queue(const String& method, const String& urlText, std::shared_ptr<FolderItem> file,
                          int64 timeoutSeconds) {
  QUrl url(Q(urlText), QUrl::StrictMode);
  QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) return;

  auto t = std::make_shared<Transfer>();
  t->url = urlText;
  t->request = QNetworkRequest(url);
  // Bodies come as they are, as on the curl transport: the limits count what arrives, and Qt's
  // decoding of a compressed body was seen to cut one silently at 4 MiB, and to leave a body that
  // grows too fast open until the time-out.
  t->request.setRawHeader("Accept-Encoding", "identity");
  if (impl_->hasContent) t->request.setHeader(QNetworkRequest::ContentTypeHeader, impl_->mimeType);
  t->verb = QByteArray::fromStdString(method);
  t->content = impl_->content;
  t->hasContent = impl_->hasContent;
  t->ignoreCertificateErrors = !AllowCertificateValidation;
  t->timeoutSeconds = timeoutSeconds;
  t->maxBytes = MaxBytes;
  t->folderLimit = FolderLimit;
  t->target = std::move(file);
  impl_->transfers.push_back(t);

  std::weak_ptr<Impl> weakImpl = impl_;
  std::weak_ptr<Transfer> weak = t;
  t->turn = TransferQueue::Queue(
      [weakImpl, weak] {
        if (auto running = weak.lock()) Impl::Begin(weakImpl, running);
      },
      [weak] {
        if (auto running = weak.lock()) End(*running);
      });
}
