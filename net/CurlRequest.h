// One HTTP GET or POST carried by the curl tool in a child process; the response is reported
// through events, once for each piece of curl's output. Asynchronous requests take their turn in
// the program's transfer queue.
#pragma once
#include "platform/Core.h"
#include "platform/Dictionary.h"
#include "platform/Event.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "platform/TransferQueue.h"

class CurlRequest {
 public:
  CurlRequest();
  ~CurlRequest();
  CurlRequest(const CurlRequest&) = delete;
  CurlRequest& operator=(const CurlRequest&) = delete;

  // False adds "--insecure": any server certificate is accepted.
  bool AllowCertificateValidation = true;
  bool FollowRedirects = true;
  // The longest reply the next requests take, in bytes (-1: no limit): a GET to a file stops at
  // a longer body (announced or written) and its temporary file goes; any request stops once
  // curl's output (headers and body) passes it. Either ends in ErrorReceived.
  int64 MaxBytes = -1;
  // A GET to a file: the total that the file's folder keeps to once the file has taken its name
  // (none: no limit); a whole download makes room before it takes its name, or is not kept. curl
  // may write no more than the total leaves beside what making room would leave, nor more than
  // its share of the room above the volume's reserve (Volume::RoomAboveReserve), both as they
  // were when curl started.
  std::shared_ptr<const FolderTotal> FolderLimit;

  void ClearRequestHeaders();
  // The live request headers: changes made through it reach the next command line.
  std::shared_ptr<Dictionary> GetRequestHeaders() { return theRequestHeaders; }
  // Queues the request and returns at once; curl starts when its turn comes (a request that cannot
  // start then ends without an event). Methods "GET" and "POST" only (RuntimeException
  // otherwise). params and file may be null; file is a GET's target or a POST's upload.
  void SendAsync(const String& method, const String& url, std::shared_ptr<Dictionary> params,
                 int64 timeoutSeconds, std::shared_ptr<FolderItem> file);
  // Runs the request to its end; the results are in the properties when it returns.
  void SendSync(const String& method, const String& url, std::shared_ptr<Dictionary> params,
                int64 timeoutSeconds, std::shared_ptr<FolderItem> file);
  void SetRequestHeader(const String& name, const String& value);

  // The URL-encoded form of a parameter set ("" for none or an empty one).
  static String SerializeParams(const std::shared_ptr<Dictionary>& params);

  String Content() const { return theContent; }
  int64 ErrorCode() const { return theErrorCode; }
  std::shared_ptr<FolderItem> File() const { return theFile; }
  std::shared_ptr<Dictionary> Headers() const { return theHeaders; }
  int64 HTTPStatusCode() const { return theHTTPStatusCode; }
  String URL() const { return theUrl; }

  // Status (-1 for a piece without a status line), content, response headers; once per piece of output.
  Event<void(CurlRequest&, int64 status, const String& content, std::shared_ptr<Dictionary> headers)>
      ContentReceived;
  // curl's exit code, when it is not 0.
  Event<void(CurlRequest&, int64 exitCode)> ErrorReceived;
  // A GET to a file ended with exit code 0.
  Event<void(CurlRequest&, int64 status, std::shared_ptr<FolderItem> file, std::shared_ptr<Dictionary> headers,
             bool complete)>
      FileReceived;

 private:
  friend struct CurlRequestProbe;  // the tests read the command lines and drive the parser

  void Completed(Shell& shell);
  void DataAvailable(Shell& shell);

  void Get(Shell::ExecuteModes mode, const String& url, std::shared_ptr<Dictionary> params, int64 timeoutSeconds,
           std::shared_ptr<FolderItem> file);
  void Post(Shell::ExecuteModes mode, const String& url, std::shared_ptr<Dictionary> params, int64 timeoutSeconds,
            std::shared_ptr<FolderItem> file);
  // Ends a request under way or waiting and clears what it left: status, content, headers,
  // target file.
  void StartOver(std::shared_ptr<FolderItem> target);
  // Ends a running request without its completion: the child, its temporary file, its turn.
  void Stop();
  // SendAsync and SendSync differ only in how the child runs.
  void Send(Shell::ExecuteModes mode, const String& method, const String& url, std::shared_ptr<Dictionary> params,
            int64 timeoutSeconds, std::shared_ptr<FolderItem> file);
  String SerializeRequestHeaders() const;
  // The pieces of the command lines, built without running them.
  std::vector<String> GetCommandPieces(const String& url, const std::shared_ptr<Dictionary>& params,
                                       int64 timeoutSeconds, const std::shared_ptr<FolderItem>& output) const;
  std::vector<String> PostCommandPieces(const String& url, const std::shared_ptr<Dictionary>& params,
                                        int64 timeoutSeconds, const std::shared_ptr<FolderItem>& upload) const;
  void Execute(Shell::ExecuteModes mode, const std::vector<String>& pieces);

  static String GetFirstLineAndRemove(std::vector<String>& lines);
  void ParseResponse(const String& output);
  static int64 ParseStatusCode(const String& line);

  // A GET to a file: curl writes into a temporary file beside the target, which replaces the
  // target only after a whole status-200 reply.
  void FinishFile();
  // The most curl may write into the temporary file.
  int64 PartFileLimit() const;
  void DiscardPartFile();

  std::shared_ptr<Shell> sh;
  String theContent;
  int64 theErrorCode = 0;
  std::shared_ptr<FolderItem> theFile;
  std::shared_ptr<Dictionary> theHeaders;
  int64 theHTTPStatusCode = 0;
  std::shared_ptr<Dictionary> theRequestHeaders;
  String theUrl;

  std::shared_ptr<FolderItem> partFile_;  // the temporary file of a GET to a file
  String headerOutput_;                   // a GET to a file: all of curl's output (headers only)
  int64 outputBytes_ = 0;                 // curl's output so far
  std::shared_ptr<TransferQueue::Turn> turn_;  // an asynchronous request's place in the queue
};
