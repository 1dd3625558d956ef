#include "backend/CheckForUpdatesSocket.h"

#include "app/App.h"
#include "backend/BackendInput.h"
#include "backend/CompareVersion.h"
#include "backend/Endpoints.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/JSONItem.h"
#include "platform/Text.h"

namespace API {

namespace {
// A version record is a few hundred bytes. The limit still holds the longest description the
// offer shows with every character written as JSON escapes (3,000 × 12 bytes); a longer reply
// counts as no reply.
constexpr int64 kMaxUpdateReplyBytes = 64 << 10;
// What the offer shows of the record's texts: a version is a line of a few numbers, and the
// description is shown under it, above the buttons.
constexpr size_t kMaxShownVersionChars = 40;
constexpr size_t kMaxShownDescriptionChars = 3000;
constexpr size_t kMaxShownDescriptionLines = 30;
}  // namespace

LatestVersion LatestVersion::Parse(const String& content) {
  // Empty content stands for an object without members: every key is then missing.
  if (content.find_first_not_of(" \t\r\n") == String::npos) throw KeyNotFoundException("version");
  auto record = JSONItem::Parse(content);
  auto text = [&](const String& name) {
    Variant value = record->Value(name);
    try {
      return value.StringValue();
    } catch (const TypeMismatchException&) {
      throw JSONException("\"" + name + "\" is not text");
    }
  };
  LatestVersion v;
  v.version = text("version");
  v.description = text("description");
  v.downloadUrl = text("downloadUrl");
  return v;
}

CheckForUpdatesSocket::CheckForUpdatesSocket() {
  ContentReceived.AddHandler(this, &CheckForUpdatesSocket::Event_ContentReceived);
  try {
    MaxReplyBytes = kMaxUpdateReplyBytes;
    Get(checkForUpdatesURL(), 10);
  } catch (const RuntimeException&) {
    // No check this time; nothing is shown.
  }
}

void CheckForUpdatesSocket::Event_ContentReceived(int64 status, const String& content) {
  if (status != 200) return;
  try {
    LatestVersion latest = LatestVersion::Parse(content);
    if (Utils::CompareVersion(App()->Version, latest.version) >= 0) return;
    // Only a web address goes to the browser (a desktop opens other schemes with local
    // programs); an offer without one is no offer, as if the address were missing.
    if (!IsWebAddress(latest.downloadUrl)) return;

    MessageDialog d;
    d.Message = "New update is available!";
    d.Explanation = "You can now upgrade to version " + Text::ForDisplay(latest.version, kMaxShownVersionChars, 1) +
                    "\n" +
                    Text::ForDisplay(latest.description, kMaxShownDescriptionChars, kMaxShownDescriptionLines);
    d.ActionButton->Caption = "Upgrade";
    d.ActionButton->Visible = true;
    d.CancelButton->Caption = "Not Now";
    d.CancelButton->Visible = true;
    auto pressed = d.ShowModal();
    if (!pressed->IsCancel()) ShowURL(latest.downloadUrl);
  } catch (const JSONException&) {
  } catch (const KeyNotFoundException&) {
  }
}

}  // namespace API
