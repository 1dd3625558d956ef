// Paths of the settings store inside the test's temp folder, and a shipped banner folder of our own.
#pragma once
#include <filesystem>
#include <map>

#include "platform/Seams.h"
#include "settings/Settings.h"
#include "support/Support.h"

namespace SettingsFixture {

inline String AppData() { return Support::TempDir() + "/appdata"; }
inline String SettingsDir() { return AppData() + "/Vorlyn 2"; }
inline String SettingsFile() { return SettingsDir() + "/Settings.json"; }
inline String KeptAside() { return SettingsFile() + ".unreadable"; }
inline String AdsDir() { return SettingsDir() + "/ads"; }

// Replaces the shipped "default-ads" folder with exactly these files (name -> content).
inline void Ship(const std::map<String, String>& files) {
  const String root = Support::TempDir() + "/resources";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root + "/default-ads");
  for (const auto& [name, content] : files) Support::WriteFile(root + "/default-ads/" + name, content);
  Seams::Current().resourcesRoot = root;
}

inline void Store(const String& text) { Support::WriteFile(SettingsFile(), text); }

inline String Text(const std::shared_ptr<JSONItem>& item) { return item ? item->ToString() : "(nil)"; }

}  // namespace SettingsFixture
