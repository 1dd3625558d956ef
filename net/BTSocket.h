// The one class through which every backend request travels. It hides the transport: the
// platform's HTTP client, or a curl child process on systems older than 10.12.0.
// Subclasses call this constructor first (it picks and makes the transport), may set request
// content, start exactly one request from their own constructor, and handle ContentReceived.
#pragma once
#include "platform/Core.h"
#include "platform/Dictionary.h"
#include "platform/Event.h"
#include "platform/Files.h"

class URLConnection;
class CurlRequest;

namespace API {

class BTSocket {
 public:
  BTSocket();
  virtual ~BTSocket();
  BTSocket(const BTSocket&) = delete;
  BTSocket& operator=(const BTSocket&) = delete;

  // The longest reply the next requests take, in bytes (-1: no limit); a longer one ends its
  // transfer early and counts as no reply (a file download keeps nothing of it).
  int64 MaxReplyBytes = -1;
  // A download into a file: the total its folder keeps to once the file has taken its name
  // (none: no limit); a download that would pass it even with the room the total makes is not kept.
  std::shared_ptr<const FolderTotal> FolderLimit;

  // Stores the parameters and prepares the next request's content of that MIME type.
  virtual void SetRequestContent(std::shared_ptr<Dictionary> params, const String& mimeType);
  // Each starts an asynchronous request and returns at once; timeouts are whole seconds.
  virtual void Get(const String& url, int64 timeoutSeconds);
  virtual void Post(const String& url, int64 timeoutSeconds);
  // The reply body goes into file.
  virtual void Get(const String& url, std::shared_ptr<FolderItem> file, int64 timeoutSeconds);

  // The HTTP status (unchanged, error statuses included) and the reply's content, on the main
  // thread. On the curl transport once per piece of curl's output; -1 for a piece without a
  // status line.
  Event<void(int64 status, const String& content)> ContentReceived;

 private:
  bool useCurl() const;
  void PassLimit();
  void ContentReceivedUrlConnection(URLConnection& connection, const String& url, int64 status,
                                    const String& content);
  void ContentReceivedCurl(CurlRequest& request, int64 status, const String& content,
                           std::shared_ptr<Dictionary> headers);

  std::shared_ptr<URLConnection> theURLConnection;
  std::shared_ptr<CurlRequest> theCURLRequest;
  std::shared_ptr<Dictionary> params;
};

}  // namespace API
