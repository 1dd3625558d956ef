/*
 * Sends every backend request over one of two transports, chosen by the system version: a
 * CurlRequest child process when CompareVersion ranks the version below 10.12.0, otherwise a
 * URLConnection. The constructor makes only the chosen transport and subscribes to its
 * ContentReceived; the other pointer stays null, which is why each method checks it.
 * SetRequestContent stores the parameters, which reach curl at send time or become the
 * URLConnection's body at once. Get and Post copy the size limits into the transport through
 * PassLimit, then start the request, and replies from either transport come back through
 * ContentReceived as status and content only.
 */
#include "net/BTSocket.h"

#include "backend/CompareVersion.h"
#include "net/CurlRequest.h"
#include "platform/JSONItem.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/URLConnection.h"

namespace API {

BTSocket::BTSocket() {
  // Server certificates stay validated on both transports.
  if (useCurl()) {
    theCURLRequest = std::make_shared<CurlRequest>();
    theCURLRequest->ContentReceived.AddHandler(this, &BTSocket::ContentReceivedCurl);
  } else {
    theURLConnection = std::make_shared<URLConnection>();
    theURLConnection->ContentReceived.AddHandler(this, &BTSocket::ContentReceivedUrlConnection);
  }
}

BTSocket::~BTSocket() {
  // useCurl is asked again rather than stored; it reads the same system version, so it matches the
  // constructor's choice.
  if (useCurl()) {
    if (theCURLRequest) theCURLRequest->ContentReceived.RemoveHandler(this, &BTSocket::ContentReceivedCurl);
  } else {
    if (theURLConnection)
      theURLConnection->ContentReceived.RemoveHandler(this, &BTSocket::ContentReceivedUrlConnection);
  }
}

bool BTSocket::useCurl() const {
  auto v = System::Version();
  // Builds "major.minor.bug", for example 10.11.6, which compares below 10.12.0 and so selects
  // curl.
  String version = Text::Str(v.MajorVersion) + "." + Text::Str(v.MinorVersion) + "." + Text::Str(v.BugVersion);
  return Utils::CompareVersion(version, "10.12.0") == -1;
}

void BTSocket::SetRequestContent(std::shared_ptr<Dictionary> requestParams, const String& mimeType) {
  params = std::move(requestParams);
  if (useCurl()) {
    // Curl gets only the Content-Type header here; PostCommandPieces reads it to send the stored
    // params as JSON or as form data.
    if (theCURLRequest) theCURLRequest->SetRequestHeader("Content-Type", mimeType);
    return;
  }
  if (!theURLConnection) return;
  String content;
  if (Text::EqualsCI(mimeType, "application/json")) {
    // A null params still yields a JSON object, built from an empty Dictionary.
    auto item = JSONItem::FromDictionary(params ? *params : Dictionary());
    item->Compact = true;
    content = item->ToString();
  } else {
    content = CurlRequest::SerializeParams(params);
  }
  theURLConnection->SetRequestContent(content, mimeType);
}

void BTSocket::PassLimit() {
  if (theCURLRequest) {
    theCURLRequest->MaxBytes = MaxReplyBytes;
    theCURLRequest->FolderLimit = FolderLimit;
  }
  if (theURLConnection) {
    theURLConnection->MaxBytes = MaxReplyBytes;
    theURLConnection->FolderLimit = FolderLimit;
  }
}

void BTSocket::Get(const String& url, int64 timeoutSeconds) {
  // The limits are copied at each send, so changes to MaxReplyBytes or FolderLimit reach the next
  // request.
  PassLimit();
  if (useCurl()) {
    if (theCURLRequest) theCURLRequest->SendAsync("GET", url, params, timeoutSeconds, nullptr);
  } else if (theURLConnection) {
    theURLConnection->Send("GET", url, timeoutSeconds);
  }
}

void BTSocket::Post(const String& url, int64 timeoutSeconds) {
  PassLimit();
  if (useCurl()) {
    if (theCURLRequest) theCURLRequest->SendAsync("POST", url, params, timeoutSeconds, nullptr);
  } else if (theURLConnection) {
    theURLConnection->Send("POST", url, timeoutSeconds);
  }
}

void BTSocket::Get(const String& url, std::shared_ptr<FolderItem> file, int64 timeoutSeconds) {
  PassLimit();
  if (useCurl()) {
    if (theCURLRequest) theCURLRequest->SendAsync("GET", url, params, timeoutSeconds, std::move(file));
  } else if (theURLConnection) {
    theURLConnection->Send("GET", url, std::move(file), timeoutSeconds);
  }
}

void BTSocket::ContentReceivedUrlConnection(URLConnection&, const String&, int64 status, const String& content) {
  ContentReceived.Raise(status, content);
}

// The headers curl parsed are dropped, so subscribers see the same status and content from either
// transport.
void BTSocket::ContentReceivedCurl(CurlRequest&, int64 status, const String& content, std::shared_ptr<Dictionary>) {
  ContentReceived.Raise(status, content);
}

}  // namespace API
