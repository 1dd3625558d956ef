#include "backend/Endpoints.h"

#include "app/App.h"
#include "platform/Seams.h"

namespace API {
namespace {

// Read at every call: the stage code (or a test's base address) decides, nothing is cached.
String Base() {
  const String& seam = Seams::Current().backendBaseURL;
  if (!seam.empty()) return seam;
  return App()->StageCode == 0 ? "http://localhost:3000" : "https://backend.example.com";
}

}  // namespace

String getAdsURL() { return Base() + "/backend/launch"; }

String clickAdURL() { return Base() + "/backend/click"; }

String checkForUpdatesURL() { return Base() + "/backend/latest-version.json"; }

}  // namespace API
