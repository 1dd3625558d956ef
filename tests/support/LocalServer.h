// A real HTTP(S) server for tests: 127.0.0.1, an ephemeral port, its own thread. Routes answer
// with canned responses (or a handler that runs on the server thread and so must not call
// program code). Every request is recorded. Slow answers are bounded by Stop(), which never hangs.
#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Core.h"

namespace Support {

class LocalServer {
 public:
  struct Request {
    String method, path, target, body;  // path decoded; target as sent (path and query)
    std::vector<std::pair<String, String>> headers;
    std::vector<std::pair<String, String>> params;  // decoded query pairs
    String Header(const String& name) const;        // "" when absent (name ignores letter case)
  };

  enum class Mode {
    Normal,
    Delay,      // answer after delayMs
    Never,      // hold the request until Stop() (or 20 s), answer nothing
    CutShort,   // announce the whole length, send splitAt bytes, close
    TwoPieces,  // send splitAt bytes, wait delayMs (or until Release()), send the rest
    Chunked,    // the body chunked, its length not announced
    // The body (64 KiB of "x" when empty) over and over, until the client stops reading or goes,
    // Stop(), or 1 GiB: chunked, or announcing a length of splitAt bytes when splitAt > 0.
    Endless,
    // As Endless, but after the first block the server holds back: one byte every 20 ms until the
    // client goes, Stop(), or delayMs, and only then goes on. What a client does on seeing the
    // headers and the first block decides what it is sent, however slow the machine.
    Hesitant,
  };

  struct Response {
    int status = 200;
    String body;
    String contentType = "text/plain";
    std::vector<std::pair<String, String>> headers;
    Mode mode = Mode::Normal;
    int delayMs = 0;
    size_t splitAt = 0;

    static Response With(int status, String body, Mode mode = Mode::Normal, int delayMs = 0, size_t splitAt = 0) {
      Response r;
      r.status = status;
      r.body = std::move(body);
      r.mode = mode;
      r.delayMs = delayMs;
      r.splitAt = splitAt;
      return r;
    }
  };
  using Handler = std::function<Response(const Request&)>;

  // HTTPS when certFile and keyFile are given.
  LocalServer();
  LocalServer(const String& certFile, const String& keyFile);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // Binds and starts listening; false when the server could not start.
  bool Start();
  void Stop();

  int Port() const;
  String BaseURL() const;  // "http://127.0.0.1:port" (or https)

  // A route for method ("GET", "POST") and exact path; later routes replace earlier ones.
  // Unknown routes answer 404 "not found".
  void Route(const String& method, const String& path, Response response);
  void Route(const String& method, const String& path, Handler handler);

  std::vector<Request> Requests() const;
  size_t RequestCount() const;
  // The most requests answered at one time so far (each from its arrival to its handler's end,
  // delays included).
  size_t MostAtOnce() const;
  // Lets the TwoPieces answers begun so far send their rest now.
  void Release();

  // The body bytes sent by Endless, Hesitant and Chunked answers so far, and how many of them have ended
  // (sent in full, or cut off by the client or a failed write).
  size_t StreamedBytes() const;
  size_t StreamsEnded() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A self-signed certificate and key for 127.0.0.1 in dir (made with the openssl tool). False
// when they could not be made.
bool MakeSelfSignedCertificate(const String& dir, String& certFile, String& keyFile);

// A certificate authority made for one test (openssl tool): its certificate, which a client is
// told to trust, and its key.
struct CertificateAuthority {
  String certFile, keyFile;
};
bool MakeCertificateAuthority(const String& dir, CertificateAuthority& ca);
// A server certificate and key in dir signed by ca, for the subject names given in openssl's
// form ("IP:127.0.0.1,DNS:localhost").
bool MakeSignedCertificate(const CertificateAuthority& ca, const String& dir, const String& names,
                           String& certFile, String& keyFile);

}  // namespace Support
