#include "backend/DownloadAdSocket.h"

#include "backend/AdsSocket.h"
#include "backend/BackendInput.h"
#include "mainwindow/MainWindow.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "settings/Settings.h"

namespace API {

DownloadAdSocket::DownloadAdSocket(const String& url, const String& fileName) {
  try {
    // The backend's texts never reach a local file, a resource or a path outside the ads folder.
    if (!IsWebAddress(url) || !IsPlainFileName(fileName)) return;
    auto ads = SpecialFolder::ApplicationData()->Child("Vorlyn 2")->Child("ads");
    if (!ads->Exists()) ads->CreateFolder();
    // An image the banner rotation would not read is not kept, nor fetched to its end.
    MaxReplyBytes = Picture::MaxFileBytes;
    Get(url, ads->Child(fileName), 60);
  } catch (const RuntimeException&) {
    // The rotation passes over an ad whose image is not there.
  }
}

}  // namespace API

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
    String url = TextMember(*ad, "filepath");
    String fileName = TextMember(*ad, "filename");
    DownloadAdsSockets.push_back(std::make_shared<API::DownloadAdSocket>(url, fileName));
    Banners.push_back(ad);
    CurrentBannerIndex = -1;
  }
}
