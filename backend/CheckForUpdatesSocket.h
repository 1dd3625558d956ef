// The update check: at every start the program asks the backend once for the latest published
// version and offers the upgrade when it is newer than its own.
#pragma once
#include "net/BTSocket.h"

namespace API {

// The backend's latest-version record (GET "/backend/latest-version.json").
struct LatestVersion {
  String version;      // dotted, up to four numeric components
  String description;  // shown under the version in the offer
  String downloadUrl;  // opened in the web browser on "Upgrade"

  // Reads the three members of a reply; JSONException for text that is no JSON object (or a
  // member that is no text), KeyNotFoundException for a missing member.
  static LatestVersion Parse(const String& content);
};

class CheckForUpdatesSocket : public BTSocket {
 public:
  // Starts the check at once; a check that cannot be built or started is dropped quietly.
  CheckForUpdatesSocket();

 private:
  void Event_ContentReceived(int64 status, const String& content);
};

}  // namespace API
