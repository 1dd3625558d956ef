// The platform's HTTP client. Sends return at once; the reply arrives as ContentReceived on the
// main thread. Only http and https addresses are fetched.
#pragma once
#include "Core.h"
#include "Event.h"
#include "Files.h"

class URLConnection {
 public:
  URLConnection();
  ~URLConnection();
  URLConnection(const URLConnection&) = delete;
  URLConnection& operator=(const URLConnection&) = delete;

  // False accepts any server certificate.
  bool AllowCertificateValidation = true;

  // Content sent with the next request, with its MIME type as "Content-Type".
  void SetRequestContent(const String& content, const String& mimeType);

  // Starts a request. The time-out (whole seconds, > 0) ends the whole transfer, however far it
  // got; a transfer that fails or times out raises no event. An address whose scheme is not
  // http or https is refused: nothing is sent and no event follows.
  void Send(const String& method, const String& url, int64 timeoutSeconds);
  // A GET whose body goes to file: written beside it and put in its place only when a status-200
  // reply has arrived whole; otherwise the file stays as it was. ContentReceived then carries the
  // status and an empty content.
  void Send(const String& method, const String& url, std::shared_ptr<FolderItem> file, int64 timeoutSeconds);

  // The connection, the address, the HTTP status and the reply's body; raised for every reply
  // that carries an HTTP status, error statuses included.
  Event<void(URLConnection&, const String& url, int64 status, const String& content)> ContentReceived;

  // Requests sent and not yet ended, over every connection of the program: a request counts
  // until its reply has been handled (and its event raised) or its connection ended it.
  static int64 RequestsUnderWay();

  struct Impl;

 private:
  void Start(const String& method, const String& url, std::shared_ptr<FolderItem> file, int64 timeoutSeconds);
  std::shared_ptr<Impl> impl_;
};
