#include "backend/Endpoints.h"

#include "app/App.h"

namespace API {
namespace {

// Read at every call: the stage code decides, nothing is cached.
bool IsDevelopmentBuild() { return App()->StageCode == 0; }

}  // namespace

String getAdsURL() {
  return IsDevelopmentBuild() ? "http://localhost:3000/backend/launch" : "https://backend.example.com/backend/launch";
}

String clickAdURL() {
  return IsDevelopmentBuild() ? "http://localhost:3000/backend/click" : "https://backend.example.com/backend/click";
}

String checkForUpdatesURL() {
  return IsDevelopmentBuild() ? "http://localhost:3000/backend/latest-version.json"
                              : "https://backend.example.com/backend/latest-version.json";
}

}  // namespace API
