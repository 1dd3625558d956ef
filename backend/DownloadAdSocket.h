// One banner image downloaded into the ads folder. Nothing reports the end of a download: the
// banner rotation shows whatever image exists when an ad's turn comes.
#pragma once
#include "net/BTSocket.h"

namespace API {

class DownloadAdSocket : public BTSocket {
 public:
  // Creates the ads folder when missing and starts the download of url into the file fileName
  // there. Only http and https addresses and plain file names are used; anything else, and a
  // download that cannot start, is dropped quietly.
  DownloadAdSocket(const String& url, const String& fileName);
};

}  // namespace API
