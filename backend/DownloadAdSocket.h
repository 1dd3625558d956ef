// One banner image downloaded into the ads folder. Nothing reports the end of a download: the
// banner rotation shows whatever image exists when an ad's turn comes.
#pragma once
#include "net/BTSocket.h"
#include "platform/JSONItem.h"

namespace API {

// The ads folder's total, for the downloads of one banner set: an image that would pass it first
// removes images that neither that set nor the shipped banners name, oldest first. Without a set
// no room is made.
std::shared_ptr<const FolderTotal> AdsFolderTotal(const std::shared_ptr<JSONItem>& bannerSet = nullptr);

class DownloadAdSocket : public BTSocket {
 public:
  // Creates the ads folder when missing and starts the download of url into the file fileName
  // there, within the folder's total (AdsFolderTotal of the set the image belongs to). Only http
  // and https addresses and plain file names are used; anything else, and a download that cannot
  // start, is dropped quietly.
  DownloadAdSocket(const String& url, const String& fileName, std::shared_ptr<const FolderTotal> total = nullptr);
};

// Starts the downloads of the images of a banner set that are missing from the ads folder, with
// the same rules as any banner download; records without a usable address or name are passed
// over. An image that an earlier run did not get (a quit, a failure, a time-out) is fetched again
// at the next start, not only when a newer set comes.
std::vector<std::shared_ptr<DownloadAdSocket>> DownloadMissingImages(const std::shared_ptr<JSONItem>& bannerSet);

}  // namespace API
