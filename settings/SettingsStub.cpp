// Temporary definitions until the settings store lands; removed with it.
#include "settings/Settings.h"

Settings::Settings() { Banners = EmptyBannerSet(); }
void Settings::Save() {}
void Settings::UseOldPrefs() {}
std::shared_ptr<JSONItem> Settings::EmptyBannerSet() {
  auto set = JSONItem::NewObject();
  set->SetValue("date", int64(0));
  set->SetValue("ads", JSONItem::NewArray());
  return set;
}
