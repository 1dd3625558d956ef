// The launch exchange: at every start the program reports itself to the backend and takes the
// backend's banner set when it is newer than the stored one.
#pragma once
#include "net/BTSocket.h"

class Settings;

namespace API {

class AdsSocket : public BTSocket {
 public:
  // Keeps the settings and posts the launch report at once; a request that cannot be built or
  // started is dropped quietly.
  explicit AdsSocket(std::shared_ptr<Settings> settings);

  // Raised after a newer banner set has replaced the settings' one.
  Event<void(AdsSocket& sender)> DownloadAdInfo;

 private:
  void Event_ContentReceived(int64 status, const String& content);

  std::shared_ptr<Settings> mySettings;
};

}  // namespace API
