// The platform's HTTP client. Sends return at once; the reply arrives as ContentReceived on the
// main thread. Only http and https addresses are fetched. Every connection shares one network
// manager, made when the first request starts, and takes its turn in the program's transfer queue.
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
  // The longest reply body the next requests take, in bytes (-1: no limit). A longer one ends
  // the transfer as soon as it shows (announced or received) and counts as no reply.
  int64 MaxBytes = -1;
  // A GET to a file: the total that the file's folder keeps to once the file has taken its name
  // (none: no limit). A body that would pass it even with the room the total may make ends its
  // transfer; a whole one makes room before it takes its name, or is not kept.
  std::shared_ptr<const FolderTotal> FolderLimit;

  // Content sent with the next request, with its MIME type as "Content-Type".
  void SetRequestContent(const String& content, const String& mimeType);

  // Queues a request; it is sent when its turn comes. The time-out (whole seconds, > 0) counts
  // from then and ends the whole transfer, however far it got; a transfer that fails or times out
  // raises no event. An address whose scheme is not http or https is refused: nothing is sent and
  // no event follows.
  void Send(const String& method, const String& url, int64 timeoutSeconds);
  // A GET whose body goes to file: streamed into a new temporary file in file's folder, which
  // replaces the name (a link there is replaced, never written through) only when a status-200
  // reply has arrived whole; otherwise the file stays as it was and the temporary file goes.
  // A body that would leave the volume with less free than the downloads' reserve ends its
  // transfer (Volume::RoomAboveReserve, asked as it is written).
  // ContentReceived then carries the status and an empty content.
  void Send(const String& method, const String& url, std::shared_ptr<FolderItem> file, int64 timeoutSeconds);

  // The connection, the address, the HTTP status and the reply's body; raised for every reply
  // that carries an HTTP status, error statuses included.
  Event<void(URLConnection&, const String& url, int64 status, const String& content)> ContentReceived;

  // Requests sent and not yet ended, over every connection of the program: a request counts
  // from its turn in the transfer queue until its reply has been handled (and its event raised)
  // or its connection ended it.
  static int64 RequestsUnderWay();

  // Stops the program's network manager and its thread; a later request makes a new one. Called
  // before the process exits: a manager left running works in its own thread while the exiting
  // process tears down what that thread uses.
  static void StopNetwork();

  struct Impl;

 private:
  void Queue(const String& method, const String& url, std::shared_ptr<FolderItem> file, int64 timeoutSeconds);
  std::shared_ptr<Impl> impl_;
};
