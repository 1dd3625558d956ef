#include "net/CurlRequest.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/JSONItem.h"
#include "platform/RegEx.h"
#include "platform/Text.h"
#include "platform/Variant.h"

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

String TrimBlanks(const String& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlankChar(text[first])) ++first;
  while (last > first && IsBlankChar(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The leading number of a text as a 64-bit integer, truncated toward zero and held in range.
int64 LeadingInteger(const String& text) {
  double v = Val(text);
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<int64>::max();
  if (v <= -9.2e18) return std::numeric_limits<int64>::min();
  return static_cast<int64>(v);
}

// A name inside curl's own -F syntax: between double quotes, with " and \ escaped.
String CurlQuoted(const String& text) {
  String out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

CurlRequest::CurlRequest() : sh(std::make_shared<Shell>()), theRequestHeaders(std::make_shared<Dictionary>()) {
  sh->DataAvailable.AddHandler(this, &CurlRequest::DataAvailable);
  sh->Completed.AddHandler(this, &CurlRequest::Completed);
}

CurlRequest::~CurlRequest() {
  sh->DataAvailable.RemoveHandler(this, &CurlRequest::DataAvailable);
  sh->Completed.RemoveHandler(this, &CurlRequest::Completed);
  Stop();
}

// --- Request headers -------------------------------------------------------------------------

void CurlRequest::SetRequestHeader(const String& name, const String& value) { theRequestHeaders->SetValue(name, value); }

void CurlRequest::ClearRequestHeaders() { theRequestHeaders->RemoveAll(); }

// --- Sends -----------------------------------------------------------------------------------

void CurlRequest::SendAsync(const String& method, const String& url, std::shared_ptr<Dictionary> params,
                            int64 timeoutSeconds, std::shared_ptr<FolderItem> file) {
  Send(Shell::ExecuteModes::Asynchronous, method, url, std::move(params), timeoutSeconds, std::move(file));
}

void CurlRequest::SendSync(const String& method, const String& url, std::shared_ptr<Dictionary> params,
                           int64 timeoutSeconds, std::shared_ptr<FolderItem> file) {
  Send(Shell::ExecuteModes::Synchronous, method, url, std::move(params), timeoutSeconds, std::move(file));
}

void CurlRequest::Send(Shell::ExecuteModes mode, const String& method, const String& url,
                       std::shared_ptr<Dictionary> params, int64 timeoutSeconds, std::shared_ptr<FolderItem> file) {
  theUrl = url;
  if (method != "GET" && method != "POST") throw RuntimeException("Method " + method + " not supported", 0);
  const bool get = method == "GET";
  StartOver(get ? file : nullptr);
  auto run = [this, get, mode, url, params = std::move(params), timeoutSeconds, file = std::move(file)] {
    if (get) {
      Get(mode, url, params, timeoutSeconds, file);
    } else {
      Post(mode, url, params, timeoutSeconds, file);
    }
  };
  if (mode == Shell::ExecuteModes::Synchronous) return run();
  turn_ = TransferQueue::Queue(
      [this, run] {
        try {
          run();
        } catch (const RuntimeException&) {
          Stop();  // no shell, or no temporary file: the request ends unheard
        }
      },
      [this] { Stop(); });
}

// --- Command lines ---------------------------------------------------------------------------

String CurlRequest::SerializeParams(const std::shared_ptr<Dictionary>& params) {
  if (!params || params->KeyCount() == 0) return "";
  std::vector<String> pairs;
  for (const auto& key : params->Keys()) {
    String value = params->Value(key).StringValue();
    pairs.push_back(EncodeURLComponent(key) + "=" + EncodeURLComponent(value));
  }
  return Text::Join(pairs, "&");
}

String CurlRequest::SerializeRequestHeaders() const {
  std::vector<String> options;
  for (const auto& name : theRequestHeaders->Keys()) {
    String value = theRequestHeaders->Value(name).StringValue();
    options.push_back("-H " + Text::ShellQuoted(name + ": " + value));
  }
  return Text::Join(options, " ");
}

namespace {
// Every line starts so: -q first (no user .curlrc), and only http and https, also on redirects.
void CommonStart(std::vector<String>& pieces) {
  pieces.push_back("curl");
  pieces.push_back("-q");
  pieces.push_back("--proto =http,https");
  pieces.push_back("--proto-redir =http,https");
  pieces.push_back("--globoff");   // "[1-9]" or "{a,b}" in an address is text, not a list of requests
  pieces.push_back("--http1.1");   // the reply's status line is one the parser reads, not "HTTP/2 200"
  pieces.push_back("--silent");
}
}  // namespace

std::vector<String> CurlRequest::GetCommandPieces(const String& url, const std::shared_ptr<Dictionary>& params,
                                                  int64 timeoutSeconds,
                                                  const std::shared_ptr<FolderItem>& output) const {
  std::vector<String> pieces;
  CommonStart(pieces);
  if (!AllowCertificateValidation) pieces.push_back("--insecure");
  pieces.push_back(output ? "--dump-header -" : "--include");
  pieces.push_back("--max-time " + Text::Str(timeoutSeconds));
  if (MaxBytes >= 0) pieces.push_back("--max-filesize " + Text::Str(MaxBytes));  // an announced length
  if (FollowRedirects) pieces.push_back("--location");
  if (theRequestHeaders->KeyCount() > 0) pieces.push_back(SerializeRequestHeaders());
  String query = SerializeParams(params);
  String fullURL = query.empty() ? url : url + "?" + query;
  // --url: an address that begins with "-" stays an address.
  pieces.push_back("--url " + Text::ShellQuoted(fullURL));
  if (output) pieces.push_back("--output " + output->ShellPath());
  return pieces;
}

std::vector<String> CurlRequest::PostCommandPieces(const String& url, const std::shared_ptr<Dictionary>& params,
                                                   int64 timeoutSeconds,
                                                   const std::shared_ptr<FolderItem>& upload) const {
  std::vector<String> pieces;
  CommonStart(pieces);
  if (!AllowCertificateValidation) pieces.push_back("--insecure");
  pieces.push_back("--include");
  pieces.push_back("--max-time " + Text::Str(timeoutSeconds));
  if (MaxBytes >= 0) pieces.push_back("--max-filesize " + Text::Str(MaxBytes));
  if (FollowRedirects) pieces.push_back("--location");
  if (theRequestHeaders->KeyCount() > 0) pieces.push_back(SerializeRequestHeaders());
  pieces.push_back("-X POST");
  pieces.push_back("--url " + Text::ShellQuoted(url));

  String contentType = theRequestHeaders->Lookup("Content-Type", "").StringValue();
  bool json = !upload && Text::IndexOfCI(contentType, "application/json") >= 0;
  if (!params) return pieces;
  if (upload) {
    // The file part in curl's quoted form; the fields literally (--form-string reads no files).
    std::vector<String> parts;
    parts.push_back("-F " + Text::ShellQuoted(upload->Name() + "=@" + CurlQuoted(upload->NativePath())));
    for (const auto& key : params->Keys())
      parts.push_back("--form-string " + Text::ShellQuoted(key + "=" + params->Value(key).StringValue()));
    pieces.push_back(Text::Join(parts, " "));
  } else if (json) {
    auto item = JSONItem::FromDictionary(*params);
    item->Compact = true;
    pieces.push_back("-d " + Text::ShellQuoted(item->ToString()));
  } else {
    pieces.push_back("-d " + Text::ShellQuoted(SerializeParams(params)));
  }
  return pieces;
}

void CurlRequest::Execute(Shell::ExecuteModes mode, const std::vector<String>& pieces) {
  sh->ExecuteMode = mode;
  // A file's body stops at the limit however it comes (no length, or a false one).
  sh->MaxFileBytes = partFile_ ? PartFileLimit() : -1;
  // curl takes the shell's place, so that the parent-death signal reaches curl itself.
  sh->Execute("exec " + Text::Join(pieces, " "));
  if (mode == Shell::ExecuteModes::Synchronous) ParseResponse(sh->Result());
}

void CurlRequest::Stop() {
  sh->Close();
  DiscardPartFile();
  turn_.reset();
}

void CurlRequest::StartOver(std::shared_ptr<FolderItem> target) {
  Stop();  // one request at a time on the one runner
  theHeaders = std::make_shared<Dictionary>();
  theHTTPStatusCode = -1;
  theContent.clear();
  theErrorCode = 0;
  theFile = std::move(target);
  headerOutput_.clear();
  outputBytes_ = 0;
}

void CurlRequest::Get(Shell::ExecuteModes mode, const String& url, std::shared_ptr<Dictionary> params,
                      int64 timeoutSeconds, std::shared_ptr<FolderItem> file) {
  if (file) partFile_ = file->CreateTemporarySibling();
  try {
    Execute(mode, GetCommandPieces(url, params, timeoutSeconds, partFile_));
  } catch (...) {
    DiscardPartFile();
    throw;
  }
  if (mode == Shell::ExecuteModes::Synchronous && file) {
    headerOutput_ = sh->Result();
    if (sh->ExitCode() == 0) {
      FinishFile();
    } else {
      theErrorCode = sh->ExitCode();
      DiscardPartFile();
    }
  }
}

void CurlRequest::Post(Shell::ExecuteModes mode, const String& url, std::shared_ptr<Dictionary> params,
                       int64 timeoutSeconds, std::shared_ptr<FolderItem> file) {
  Execute(mode, PostCommandPieces(url, params, timeoutSeconds, file));
}

// --- Output ----------------------------------------------------------------------------------

String CurlRequest::GetFirstLineAndRemove(std::vector<String>& lines) {
  if (lines.empty()) return "";
  String first = lines.front();
  lines.erase(lines.begin());
  return first;
}

int64 CurlRequest::ParseStatusCode(const String& line) {
  RegEx re;
  re.SearchPattern = "\\s*HTTP\\/\\d\\.\\d\\s\\d{3}";
  if (!re.Search(line)) return -1;
  // The word after the first blank (or tab, which the pattern also allows before the code).
  String trimmed = TrimBlanks(line);
  size_t sep = trimmed.find_first_of(" \t");
  if (sep == String::npos) return -1;
  size_t end = trimmed.find_first_of(" \t", sep + 1);
  String word = trimmed.substr(sep + 1, end == String::npos ? String::npos : end - sep - 1);
  int64 code = LeadingInteger(word);
  return code < 0 ? -1 : code;  // "HTTP/1.1 -5" names no status
}

void CurlRequest::ParseResponse(const String& output) {
  int64 exitCode = sh->ExitCode();
  if (exitCode != 0) {
    theErrorCode = exitCode;
    return;
  }
  if (TrimBlanks(output).empty()) return;
  if (!theHeaders) theHeaders = std::make_shared<Dictionary>();

  std::vector<String> lines = Text::Split(output, "\n");
  String candidate = GetFirstLineAndRemove(lines);
  for (;;) {
    theHTTPStatusCode = ParseStatusCode(candidate);
    if (theHTTPStatusCode < 0) return;
    if (theHTTPStatusCode / 100 != 1) break;
    // An interim block (100 Continue; 103 Early Hints with headers of its own): passed over up
    // to its blank line, then the next status line. Output that stops inside it leaves the
    // interim status in place.
    while (!lines.empty() && !TrimBlanks(lines.front()).empty()) GetFirstLineAndRemove(lines);
    if (lines.size() < 2) return;
    GetFirstLineAndRemove(lines);
    candidate = GetFirstLineAndRemove(lines);
  }

  while (!lines.empty()) {
    String line = GetFirstLineAndRemove(lines);
    std::vector<String> pieces = Text::Split(line, ": ");
    if (TrimBlanks(pieces[0]).empty()) {
      theContent = Text::Join(lines, "\n");
      return;
    }
    if (pieces.size() < 2) continue;  // not a "Name: value" line: no header to record
    const String& name = pieces[0];
    String value = pieces[1];
    if (!value.empty() && value[0] == '"') value = "W/" + value;
    if (theHeaders->HasKey(name)) value = theHeaders->Value(name).StringValue() + ";" + value;
    theHeaders->SetValue(name, value);
  }
  // The lines ran out inside the header block: the content stays as it was.
}

namespace {
// curl's own exit code for a reply longer than --max-filesize.
constexpr int64 kMaxFileSizeExceeded = 63;
}  // namespace

void CurlRequest::DataAvailable(Shell& shell) {
  String text = shell.ReadAll();
  outputBytes_ += static_cast<int64>(text.size());
  if (MaxBytes >= 0 && outputBytes_ > MaxBytes) {
    // curl's own limit sees only an announced length: an endless reply ends here.
    Stop();
    theErrorCode = kMaxFileSizeExceeded;
    ErrorReceived.Raise(*this, theErrorCode);
    return;
  }
  if (partFile_) headerOutput_ += text;
  ParseResponse(text);
  // A handler may release this object: nothing after the event touches it.
  ContentReceived.Raise(*this, theHTTPStatusCode, theContent, theHeaders);
}

void CurlRequest::Completed(Shell&) {
  turn_.reset();  // the next request may start
  int64 exitCode = sh->ExitCode();
  if (exitCode != 0) {
    theErrorCode = exitCode;
    DiscardPartFile();
    ErrorReceived.Raise(*this, exitCode);
    return;
  }
  if (!theFile) return;
  String lengthText = theHeaders ? theHeaders->Lookup("Content-Length", "").StringValue() : String();
  int64 announced = LeadingInteger(lengthText);
  int64 received = partFile_ ? partFile_->Length() : theFile->Length();
  bool complete = announced <= received;
  FinishFile();
  FileReceived.Raise(*this, theHTTPStatusCode, theFile, theHeaders, complete);
}

// --- The target file of a GET ----------------------------------------------------------------

int64 CurlRequest::PartFileLimit() const {
  int64 limit = MaxBytes;
  auto atMost = [&limit](int64 bytes) {
    bytes = std::max<int64>(bytes, 0);
    if (limit < 0 || bytes < limit) limit = bytes;
  };
  if (FolderLimit && theFile) atMost(FolderLimit->MaxBytes() - FolderLimit->HeldBeside(*theFile));
  // curl writes unwatched, and as many transfers as run at once may share the room: each takes
  // its share, so that together they cannot pass the reserve.
  atMost(Volume::RoomAboveReserve(partFile_->NativePath()) / TransferQueue::kMaxRunning);
  return limit;
}

void CurlRequest::FinishFile() {
  if (!partFile_ || !theFile) return;
  // The last response's status decides: after followed redirects the parse keeps the first.
  int64 finalStatus = -1;
  for (const auto& line : Text::Split(headerOutput_, "\n")) {
    int64 code = ParseStatusCode(line);
    if (code >= 0 && code / 100 != 1) finalStatus = code;
  }
  if (finalStatus != 200) {
    DiscardPartFile();
    return;
  }
  // Downloads that ended meanwhile count now; the file it replaces does not.
  if (FolderLimit && !FolderLimit->MakeRoomFor(*theFile, partFile_->Length())) {
    DiscardPartFile();
    return;
  }
  try {
    partFile_->Rename(theFile->Name());
    partFile_.reset();
  } catch (const IOException&) {
    DiscardPartFile();
  }
}

void CurlRequest::DiscardPartFile() {
  if (!partFile_) return;
  try {
    partFile_->Remove();
  } catch (const IOException&) {
    // A leftover hidden temporary file harms nothing.
  }
  partFile_.reset();
}
