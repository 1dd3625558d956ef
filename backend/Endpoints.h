// The backend's addresses: the development server for a development build (stage code 0),
// the production backend for every other build.
#pragma once
#include "platform/Core.h"

namespace API {

String getAdsURL();           // POST: the launch exchange
String clickAdURL();          // opened in the browser with the click query appended
String checkForUpdatesURL();  // GET: the latest-version record

}  // namespace API
