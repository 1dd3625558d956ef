#include "backend/AdsSocket.h"

#include "app/App.h"
#include "backend/Endpoints.h"
#include "platform/Exceptions.h"
#include "platform/JSONItem.h"
#include "settings/Settings.h"

namespace API {

namespace {
// A banner set is a few hundred bytes per record. The one taken is kept in Settings.json, read at
// every start and written at every close, so a reply above this counts as no reply: 4 MB still
// holds thousands of records.
constexpr int64 kMaxLaunchReplyBytes = 4LL << 20;
}  // namespace

AdsSocket::AdsSocket(std::shared_ptr<Settings> settings) {
  ContentReceived.AddHandler(this, &AdsSocket::Event_ContentReceived);
  try {
    mySettings = std::move(settings);
    auto body = std::make_shared<Dictionary>();
    body->SetValue("ostype", "M");
    body->SetValue("version", App()->Version);
    SetRequestContent(body, "application/json");
    MaxReplyBytes = kMaxLaunchReplyBytes;
    Post(getAdsURL(), 10);
  } catch (const RuntimeException&) {
    // No launch report this time; the cached banners go on rotating.
  }
}

void AdsSocket::Event_ContentReceived(int64 status, const String& content) {
  if (status != 200) return;
  try {
    auto reply = JSONItem::Parse(content);
    Variant storedDate = mySettings->Banners->Value("date");
    Variant replyDate = reply->Value("date");
    if (VariantCompare(storedDate, replyDate) >= 0) return;
    mySettings->Banners = reply;
    DownloadAdInfo.Raise(*this);
  } catch (const JSONException&) {
  } catch (const KeyNotFoundException&) {
  }
}

}  // namespace API
