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

// A member of an ad record as text; a value that is no text counts as a malformed record.
String TextMember(const JSONItem& ad, const String& name) {
  Variant value = ad.Value(name);
  try {
    return value.StringValue();
  } catch (const TypeMismatchException&) {
    throw JSONException("\"" + name + "\" is not text");
  }
}

// Calls fn(record) for each element of the set's "ads" that is a JSON item; a set without such an
// array has none.
template <typename Fn>
void EachAdRecord(const std::shared_ptr<JSONItem>& bannerSet, Fn fn) {
  if (!bannerSet || bannerSet->IsArray() || !bannerSet->HasName("ads")) return;
  Variant ads = bannerSet->Value("ads");
  if (ads.GetType() != Variant::Type::Object || !ads.ObjectValue()->IsArray()) return;
  auto list = ads.ObjectValue();
  for (int64 i = 0; i < list->Count(); ++i) {
    Variant element = list->ValueAt(i);
    if (element.GetType() == Variant::Type::Object) fn(*element.ObjectValue());
  }
}

// The file names that the set's records give; a record without one names no image.
std::set<String> RecordFileNames(const std::shared_ptr<JSONItem>& bannerSet) {
  std::set<String> names;
  EachAdRecord(bannerSet, [&names](const JSONItem& ad) {
    try {
      names.insert(TextMember(ad, "filename"));
    } catch (const RuntimeException&) {
    }
  });
  return names;
}

}  // namespace

std::shared_ptr<const FolderTotal> AdsFolderTotal(const std::shared_ptr<JSONItem>& bannerSet) {
  if (!bannerSet) return std::make_shared<FolderTotal>(kMaxAdsFolderBytes);
  // Nothing removes the images of earlier sets, so without making room a full folder would take
  // no new image again. What the set or the shipped banners name stays.
  std::set<String> named = RecordFileNames(bannerSet);
  for (const auto& item : SpecialFolder::Resources()->Child("default-ads")->Children()) named.insert(item->Name());
  return std::make_shared<FolderTotal>(kMaxAdsFolderBytes, std::move(named));
}

DownloadAdSocket::DownloadAdSocket(const String& url, const String& fileName, std::shared_ptr<const FolderTotal> total) {
  try {
    // The backend's texts never reach a local file, a resource or a path outside the ads folder.
    if (!IsWebAddress(url) || !IsPlainFileName(fileName)) return;
    auto ads = SpecialFolder::ApplicationData()->Child("Vorlyn 2")->Child("ads");
    if (!ads->Exists()) ads->CreateFolder();
    // An image the banner rotation would not read is not kept, nor fetched to its end.
    MaxReplyBytes = Picture::MaxFileBytes;
    FolderLimit = total ? std::move(total) : AdsFolderTotal();
    Get(url, ads->Child(fileName), 60);
  } catch (const RuntimeException&) {
    // The rotation passes over an ad whose image is not there.
  }
}

std::vector<std::shared_ptr<DownloadAdSocket>> DownloadMissingImages(const std::shared_ptr<JSONItem>& bannerSet) {
  std::vector<std::shared_ptr<DownloadAdSocket>> started;
  auto folder = SpecialFolder::ApplicationData()->Child("Vorlyn 2")->Child("ads");
  auto total = AdsFolderTotal(bannerSet);
  EachAdRecord(bannerSet, [&](const JSONItem& ad) {
    try {
      String url = TextMember(ad, "filepath");
      String fileName = TextMember(ad, "filename");
      if (!IsPlainFileName(fileName) || folder->Child(fileName)->Exists()) return;
      started.push_back(std::make_shared<DownloadAdSocket>(url, fileName, total));
    } catch (const JSONException&) {
      // A malformed record has no image to fetch; the others still do.
    } catch (const KeyNotFoundException&) {
    }
  });
  return started;
}

}  // namespace API

void MainWindow::DownloadAds(API::AdsSocket& /*sender*/) {
  DownloadAdsSockets.clear();
  Variant adsValue = mySettings->Banners->Value("ads");
  if (adsValue.GetType() != Variant::Type::Object || !adsValue.ObjectValue()->IsArray())
    throw JSONException("\"ads\" is not an array");
  auto ads = adsValue.ObjectValue();
  auto total = API::AdsFolderTotal(mySettings->Banners);
  // The records of the set just stored keep their pictures; those of the old set, still in the
  // rotation for this run, are decoded at their turn.
  std::set<String> named;
  auto adsFolder = SpecialFolder::ApplicationData()->Child("Vorlyn 2")->Child("ads");
  for (const String& fileName : API::RecordFileNames(mySettings->Banners))
    if (API::IsPlainFileName(fileName)) named.insert(adsFolder->Child(fileName)->NativePath());
  BannerPictures.KeepOnly(std::move(named));
  for (int64 i = 0; i < ads->Count(); ++i) {
    Variant element = ads->ValueAt(i);
    if (element.GetType() != Variant::Type::Object) throw JSONException("an ad record is not a JSON item");
    auto ad = element.ObjectValue();
    String url = API::TextMember(*ad, "filepath");
    String fileName = API::TextMember(*ad, "filename");
    DownloadAdsSockets.push_back(std::make_shared<API::DownloadAdSocket>(url, fileName, total));
    Banners.push_back(ad);
    CurrentBannerIndex = -1;
  }
}
