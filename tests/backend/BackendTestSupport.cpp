/*
 * Places the settings and ads folders under the test's temporary folder, stores banner sets there,
 * and starts the application before each window test.
 */
#include "BackendTestSupport.h"

namespace BackendTest {

String SettingsDir() { return Support::TempDir() + "/appdata/Vorlyn 2"; }
String AdsDir() { return SettingsDir() + "/ads"; }

void WriteBannerSet(const String& adsJson) {
  Support::WriteFile(SettingsDir() + "/Settings.json", R"({"Banners": {"date": 99999, "ads": )" + adsJson + "}}");
}

void WindowTest::SetUp() {
  // Started before App() is read, so the fixture's pointer is taken from the running application.
  Support::StartApplication();
  app = App();
}

}  // namespace BackendTest
