#include "support/LocalServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Text.h"

namespace Support {

// State shared by the server thread's handlers and the test thread: the mutex guards stopping,
// releases, routes and requests, while the atomic counters are read without it.
struct LocalServer::Impl {
  std::unique_ptr<httplib::Server> server;
  bool tls = false;
  int port = 0;
  std::thread thread;

  mutable std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  size_t releases = 0;  // calls of Release() so far
  // Keyed by the pair (method, path), so a request matches only when both are equal.
  std::map<std::pair<String, String>, Handler> routes;
  std::vector<Request> requests;
  // atOnce counts the requests inside Serve right now and mostAtOnce its highest value; streamed
  // and streamsEnded feed StreamedBytes() and StreamsEnded().
  std::atomic<size_t> atOnce{0}, mostAtOnce{0}, streamed{0}, streamsEnded{0};

  // Counts a request as being answered while it lives.
  struct Answering {
    Impl& impl;
    explicit Answering(Impl& i) : impl(i) {
      size_t now = ++impl.atOnce;
      size_t most = impl.mostAtOnce.load();
      // Raises mostAtOnce to now only if now is larger: a failed compare_exchange reloads most, so
      // the loop ends once another thread has stored a value at least as high. E.g. with most 2
      // and now 3 it stores 3, but if 4 was stored first, most becomes 4 and the loop stops.
      while (now > most && !impl.mostAtOnce.compare_exchange_weak(most, now)) {
      }
    }
    ~Answering() { --impl.atOnce; }
  };

  // Sleeps up to ms, cut short by Stop(). Answers false when stopping.
  bool Wait(int ms) {
    std::unique_lock<std::mutex> lock(mutex);
    // wait_for with a predicate returns the predicate's value, true when stopping, so Wait(0) only
    // polls the flag without sleeping.
    return !wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
  }

  // As Wait, also cut short by a Release() after the first `since` ones.
  bool WaitForRelease(int ms, size_t since) {
    std::unique_lock<std::mutex> lock(mutex);
    // releases > since: any Release() after this request was recorded ends the wait; a timeout
    // just returns, so the rest still goes out after delayMs without a release.
    wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping || releases > since; });
    return !stopping;
  }

  void Serve(const httplib::Request& req, httplib::Response& res) {
    // Held for the whole call, Delay and Never waits included; streamed bodies are written by the
    // providers after Serve returns, so they are not counted.
    Answering answering(*this);
    Request r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    r.body = req.body;
    for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
    for (const auto& [k, v] : req.params) r.params.emplace_back(k, v);
    Handler handler;
    // A Release() once the request can be seen lets it go too, however soon it comes.
    size_t releasesBefore = 0;
    {
      // The handler is copied out here so it runs without the lock, and a Route() made meanwhile
      // cannot change it.
      std::lock_guard<std::mutex> lock(mutex);
      releasesBefore = releases;
      requests.push_back(r);
      auto it = routes.find({r.method, r.path});
      if (it != routes.end()) handler = it->second;
    }
    if (!handler) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    Response answer = handler(r);
    res.status = answer.status;
    for (const auto& [k, v] : answer.headers) res.set_header(k, v);
    switch (answer.mode) {
      case Mode::Normal:
        res.set_content(answer.body, answer.contentType);
        break;
      case Mode::Delay:
        // Stop() cuts the delay short, and the body is still set.
        Wait(answer.delayMs);
        res.set_content(answer.body, answer.contentType);
        break;
      case Mode::Never:
        Wait(20000);
        res.status = 500;  // the client has long given up
        break;
      case Mode::CutShort: {
        auto body = std::make_shared<String>(answer.body);
        // splitAt is clamped to the body: a 10-byte body with splitAt 4 announces 10 bytes and
        // sends 4, with splitAt 50 it sends all 10.
        size_t cut = std::min(answer.splitAt, body->size());
        res.set_content_provider(body->size(), answer.contentType,
                                 [body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset < cut) sink.write(body->data() + offset, cut - offset);
                                   return offset < cut;  // false closes the connection
                                 });
        break;
      }
      case Mode::TwoPieces: {
        auto body = std::make_shared<String>(answer.body);
        size_t cut = std::min(answer.splitAt, body->size());
        int delay = answer.delayMs;
        const size_t since = releasesBefore;
        res.set_content_provider(body->size(), answer.contentType,
                                 [this, body, cut, delay, since](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset < cut) {
                                     sink.write(body->data() + offset, cut - offset);
                                   } else {
                                     // On Stop() the connection is closed instead of sending the
                                     // rest.
                                     if (!WaitForRelease(delay, since)) return false;
                                     sink.write(body->data() + offset, body->size() - offset);
                                   }
                                   return true;
                                 });
        break;
      }
      case Mode::Chunked: {
        auto body = std::make_shared<String>(answer.body);
        res.set_chunked_content_provider(
            answer.contentType,
            [this, body](size_t offset, httplib::DataSink& sink) {
              // The stream ends once the whole body is out; an empty body ends at the first call.
              if (offset >= body->size()) {
                sink.done();
                return true;
              }
              // At most 64 KiB per call, so a large body goes out in several chunks and streamed
              // grows as each one is written.
              size_t n = std::min<size_t>(body->size() - offset, 64 * 1024);
              if (!sink.write(body->data() + offset, n)) return false;
              streamed += n;
              return true;
            },
            [this](bool) { ++streamsEnded; });
        break;
      }
      case Mode::Endless:
      case Mode::Hesitant: {
        constexpr size_t kMost = size_t{1} << 30;
        auto block = std::make_shared<String>(answer.body.empty() ? String(64 * 1024, 'x') : answer.body);
        // Zero until the first call past the first block sets the end of the hold; shared so every
        // copy of the lambda sees the same time.
        const auto holdUntil = std::make_shared<std::chrono::steady_clock::time_point>();
        const int holdMs = answer.mode == Mode::Hesitant ? answer.delayMs : 0;
        auto more = [this, block, holdUntil, holdMs](size_t offset, size_t length, httplib::DataSink& sink) {
          // Wait(0) is false once Stop() has begun, which ends the stream.
          if (offset >= kMost || !Wait(0)) return false;
          // Holding begins only after a full block: with a 65536-byte block and delayMs 500, calls
          // below offset 65536 write normally, and later ones write one byte per 20 ms until 500
          // ms after the first such call.
          if (holdMs > 0 && offset >= block->size()) {
            auto now = std::chrono::steady_clock::now();
            if (*holdUntil == std::chrono::steady_clock::time_point{})
              *holdUntil = now + std::chrono::milliseconds(holdMs);
            if (now < *holdUntil) {
              // A byte at a time: a write fails soon after the client has gone.
              if (!Wait(20) || !sink.write(block->data(), 1)) return false;
              ++streamed;
              return true;
            }
          }
          // Each call writes the block from its start, so the body repeats; for the chunked form
          // length is SIZE_MAX, so the whole block goes out.
          size_t n = std::min(length, block->size());
          if (!sink.write(block->data(), n)) return false;
          streamed += n;
          return true;
        };
        auto ended = [this](bool) { ++streamsEnded; };
        // A positive splitAt gives a fixed announced length; otherwise the answer is chunked
        // through an adapter passing SIZE_MAX as the length.
        if (answer.splitAt > 0) {
          res.set_content_provider(answer.splitAt, answer.contentType, more, ended);
        } else {
          res.set_chunked_content_provider(
              answer.contentType,
              [more](size_t offset, httplib::DataSink& sink) mutable { return more(offset, SIZE_MAX, sink); }, ended);
        }
        break;
      }
    }
  }
};

String LocalServer::Request::Header(const String& name) const {
  for (const auto& [k, v] : headers)
    if (Text::EqualsCI(k, name)) return v;
  // The first match wins when a header repeats.
  return "";
}

LocalServer::LocalServer() : impl_(std::make_unique<Impl>()) {
  impl_->server = std::make_unique<httplib::Server>();
}

LocalServer::LocalServer(const String& certFile, const String& keyFile) : impl_(std::make_unique<Impl>()) {
  // Kept through the base pointer; Start() checks is_valid() before binding.
  impl_->server = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
  impl_->tls = true;
}

// Stops and joins the server thread, so it never outlives the object.
LocalServer::~LocalServer() { Stop(); }

bool LocalServer::Start() {
  auto& svr = *impl_->server;
  if (!svr.is_valid()) return false;
  // One request per connection, short socket time-outs: Stop() never waits on an idle client.
  svr.set_keep_alive_max_count(1);
  svr.set_keep_alive_timeout(1);
  svr.set_read_timeout(2);
  svr.set_write_timeout(2);
  auto any = [this](const httplib::Request& req, httplib::Response& res) { impl_->Serve(req, res); };
  // Every path under these three methods reaches Serve; other methods have no handler here.
  svr.Get(".*", any);
  svr.Post(".*", any);
  svr.Put(".*", any);
  // Binds an ephemeral port on loopback only; a value of 0 or less means binding failed.
  impl_->port = svr.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) return false;
  impl_->thread = std::thread([&svr] { svr.listen_after_bind(); });
  // Polls for up to about a second (500 times 2 ms), so a test can connect as soon as Start()
  // returns true.
  for (int i = 0; i < 500 && !svr.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return svr.is_running();
}

void LocalServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Set before notifying so any waiter woken by notify_all sees it; set even when Start() never
    // ran.
    impl_->stopping = true;
  }
  impl_->wake.notify_all();
  // Only a started server is stopped and joined, so a second Stop(), as from the destructor, does
  // nothing more.
  if (impl_->thread.joinable()) {
    impl_->server->stop();
    impl_->thread.join();
  }
}

void LocalServer::Release() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // A counter, not a flag: each TwoPieces answer compares it with the count it saw when
    // recorded, so one Release() frees every answer recorded before it.
    ++impl_->releases;
  }
  impl_->wake.notify_all();
}

int LocalServer::Port() const { return impl_->port; }

String LocalServer::BaseURL() const {
  // The port is 0 before a successful Start().
  return String(impl_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port);
}

void LocalServer::Route(const String& method, const String& path, Response response) {
  // The response is copied into a handler that returns the same canned answer for each request.
  Route(method, path, Handler([response](const Request&) { return response; }));
}

void LocalServer::Route(const String& method, const String& path, Handler handler) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->routes[{method, path}] = std::move(handler);
}

std::vector<LocalServer::Request> LocalServer::Requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // A copy taken under the lock, so the caller may read it while requests keep arriving.
  return impl_->requests;
}

size_t LocalServer::RequestCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->requests.size();
}

size_t LocalServer::MostAtOnce() const { return impl_->mostAtOnce; }
size_t LocalServer::StreamedBytes() const { return impl_->streamed; }
size_t LocalServer::StreamsEnded() const { return impl_->streamsEnded; }

bool MakeSelfSignedCertificate(const String& dir, String& certFile, String& keyFile) {
  std::filesystem::create_directories(dir);
  certFile = dir + "/cert.pem";
  keyFile = dir + "/key.pem";
  String cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
               "subjectAltName=IP:127.0.0.1 -keyout '" + keyFile + "' -out '" + certFile +
               "' >/dev/null 2>&1";
  // True only when the tool exits 0 and both files exist.
  return std::system(cmd.c_str()) == 0 && std::filesystem::exists(certFile) &&
         std::filesystem::exists(keyFile);
}

namespace {

// Output and errors are discarded; only the exit status counts.
bool Run(const String& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// EC keys: made in a few milliseconds, where RSA takes a noticeable part of a test.
const char* const kNewKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

}  // namespace

bool MakeCertificateAuthority(const String& dir, CertificateAuthority& ca) {
  std::filesystem::create_directories(dir);
  ca.certFile = dir + "/ca.pem";
  ca.keyFile = dir + "/ca-key.pem";
  // A subject of its own (the folder's name): authorities of one test are told apart by it.
  String subject = "/CN=Vorlyn test authority " + std::filesystem::path(dir).filename().string();
  // A self-signed authority valid for one day; success needs exit 0 and the certificate file.
  return Run(String("openssl req -x509 ") + kNewKey + " -days 1 -subj '" + subject + "' -keyout '" + ca.keyFile +
             "' -out '" + ca.certFile + "'") &&
         std::filesystem::exists(ca.certFile);
}

bool MakeSignedCertificate(const CertificateAuthority& ca, const String& dir, const String& names,
                           String& certFile, String& keyFile) {
  std::filesystem::create_directories(dir);
  certFile = dir + "/cert.pem";
  keyFile = dir + "/key.pem";
  // Signing takes two runs: one makes a key and a request, then the authority signs that request
  // with the extensions file.
  String request = dir + "/request.pem", extensions = dir + "/extensions.cnf";
  {
    // Closed at the block's end so the file is complete before openssl reads it.
    std::ofstream out(extensions);
    // The certificate is marked as no authority and for server authentication only; names goes in
    // unchanged.
    out << "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
           "extendedKeyUsage=serverAuth\nsubjectAltName=" << names << "\n";
  }
  // The names are in the subject's alternative names only: a client may also match the common name.
  return Run(String("openssl req -new ") + kNewKey + " -subj '/CN=Vorlyn test server' -keyout '" + keyFile +
             "' -out '" + request + "'") &&
         Run("openssl x509 -req -days 1 -in '" + request + "' -CA '" + ca.certFile + "' -CAkey '" + ca.keyFile +
             "' -CAcreateserial -extfile '" + extensions + "' -out '" + certFile + "'") &&
         std::filesystem::exists(certFile);
}

}  // namespace Support
