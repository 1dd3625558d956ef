// Clicks on the banner strip and the maker's logo open the backend's click address in the browser.
#include "backend/Endpoints.h"
#include "mainwindow/MainWindow.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace {

const char* const kMakerSiteURL = "https://brantel.example.com";
const char* const kMakerLogoDescription = "Brantel Inc. logo";
const char* const kDefaultBannerSiteURL = "http://fennowix.example.com";
const char* const kDefaultBannerDescription = "Default Fennowix banner";

std::shared_ptr<JSONItem> BuiltInRecord(const String& url, const String& description) {
  auto record = JSONItem::NewObject();
  record->SetValue("url", url);
  record->SetValue("description", description);
  return record;
}

}  // namespace

void MainWindow::Click(const std::shared_ptr<JSONItem>& ad) {
  String address = API::clickAdURL();
  // Both values are read before anything is opened: a record lacking one opens nothing.
  const std::vector<std::pair<String, String>> query = {
      {"description", ad->Value("description").StringValue()},
      {"url", ad->Value("url").StringValue()},
  };
  std::vector<String> pairs;
  for (const auto& [key, value] : query) pairs.push_back(EncodeURLComponent(key) + "=" + EncodeURLComponent(value));
  ShowURL(address + "?" + Text::Join(pairs, "&"));
}

bool MainWindow::BannerCanvas_MouseDown(Canvas& /*sender*/, int64 /*x*/, int64 /*y*/) {
  try {
    if (CurrentBannerIndex < 0 || CurrentBannerIndex >= static_cast<int64>(Banners.size()))
      Click(BuiltInRecord(kDefaultBannerSiteURL, kDefaultBannerDescription));
    else
      Click(Banners[static_cast<size_t>(CurrentBannerIndex)]);
  } catch (const KeyNotFoundException&) {
    // An ad without "description" or "url" cannot be tracked; the click does nothing.
  } catch (const TypeMismatchException&) {
    // Nor can one whose "description" or "url" is an object or an array rather than text.
  }
  return false;
}

void MainWindow::BannerCanvas_MouseEnter(Canvas& sender) { sender.SetMouseCursor(System::Cursors::FingerPointer); }

void MainWindow::BannerCanvas_MouseExit(Canvas& sender) { sender.SetMouseCursor(System::Cursors::StandardPointer); }

bool MainWindow::BrantelCanvas_MouseDown(Canvas& /*sender*/, int64 /*x*/, int64 /*y*/) {
  Click(BuiltInRecord(kMakerSiteURL, kMakerLogoDescription));
  return false;
}

void MainWindow::BrantelCanvas_MouseEnter(Canvas& sender) { sender.SetMouseCursor(System::Cursors::FingerPointer); }

void MainWindow::BrantelCanvas_MouseExit(Canvas& sender) { sender.SetMouseCursor(System::Cursors::StandardPointer); }
