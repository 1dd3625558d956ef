#include "backend/DownloadAdSocket.h"

#include "backend/AdsSocket.h"
#include "backend/BackendInput.h"
#include "mainwindow/MainWindow.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "settings/Settings.h"

namespace API {

namespace {
// Banners are a few hundred KB each. 256 MiB holds hundreds of them, and four pictures at the
// picture limit (as many as download at once), yet keeps a backend that lists thousands of large
// images from filling the user's disk.
constexpr int64 kMaxAdsFolderBytes = 256LL << 20;
}  // namespace

DownloadAdSocket::DownloadAdSocket(const String& url, const String& fileName) {
  try {
    // The backend's texts never reach a local file, a resource or a path outside the ads folder.
    if (!IsWebAddress(url) || !IsPlainFileName(fileName)) return;
    auto ads = SpecialFolder::ApplicationData()->Child("Vorlyn 2")->Child("ads");
    if (!ads->Exists()) ads->CreateFolder();
    // An image the banner rotation would not read is not kept, nor fetched to its end.
    MaxReplyBytes = Picture::MaxFileBytes;
    MaxFolderBytes = kMaxAdsFolderBytes;
    Get(url, ads->Child(fileName), 60);
  } catch (const RuntimeException&) {
    // The rotation passes over an ad whose image is not there.
  }
}

namespace {

// A member of an ad record as text; a value that is no text counts as a malformed record.
String TextMember(const JSONItem& ad, const String& name) {
  Variant value = ad.Value(name);
  try {
    return value.StringValue();
  } catch (const TypeMismatchException&) {
    throw JSONException("\"" + name + "\" is not text");
  }
}

}  // namespace

std::vector<std::shared_ptr<DownloadAdSocket>> DownloadMissingImages(const std::shared_ptr<JSONItem>& bannerSet) {
  std::vector<std::shared_ptr<DownloadAdSocket>> started;
  if (!bannerSet || bannerSet->IsArray() || !bannerSet->HasName("ads")) return started;
  Variant adsValue = bannerSet->Value("ads");
  if (adsValue.GetType() != Variant::Type::Object || !adsValue.ObjectValue()->IsArray()) return started;
  auto ads = adsValue.ObjectValue();
  auto folder = SpecialFolder::ApplicationData()->Child("Vorlyn 2")->Child("ads");
  for (int64 i = 0; i < ads->Count(); ++i) {
    Variant element = ads->ValueAt(i);
    if (element.GetType() != Variant::Type::Object) continue;
    try {
      String url = TextMember(*element.ObjectValue(), "filepath");
      String fileName = TextMember(*element.ObjectValue(), "filename");
      if (!IsPlainFileName(fileName) || folder->Child(fileName)->Exists()) continue;
      started.push_back(std::make_shared<DownloadAdSocket>(url, fileName));
    } catch (const JSONException&) {
      // A malformed record has no image to fetch; the others still do.
    } catch (const KeyNotFoundException&) {
    }
  }
  return started;
}

}  // namespace API

void MainWindow::DownloadAds(API::AdsSocket& /*sender*/) {
  DownloadAdsSockets.clear();
  Variant adsValue = mySettings->Banners->Value("ads");
  if (adsValue.GetType() != Variant::Type::Object || !adsValue.ObjectValue()->IsArray())
    throw JSONException("\"ads\" is not an array");
  auto ads = adsValue.ObjectValue();
  for (int64 i = 0; i < ads->Count(); ++i) {
    Variant element = ads->ValueAt(i);
    if (element.GetType() != Variant::Type::Object) throw JSONException("an ad record is not a JSON item");
    auto ad = element.ObjectValue();
    String url = API::TextMember(*ad, "filepath");
    String fileName = API::TextMember(*ad, "filename");
    DownloadAdsSockets.push_back(std::make_shared<API::DownloadAdSocket>(url, fileName));
    Banners.push_back(ad);
    CurrentBannerIndex = -1;
  }
}
