// The user's options, filter lists and banner set, kept in "Settings.json".
#pragma once
#include "platform/Files.h"
#include "platform/JSONItem.h"

class Settings {
 public:
  // Sets the defaults, prepares the settings and ads folders, installs the shipped banners and
  // loads the settings file (or imports the older preferences on a first run).
  Settings();

  // Writes the record to the settings file, replacing it atomically. A settings file that this
  // run did not read is kept aside first (IOException when that fails; nothing is written then).
  void Save();

  bool AddIndexNumbers = true;
  std::shared_ptr<JSONItem> Banners;
  bool IgnoreBackToBackDoubles = true;
  std::vector<String> SongFilters;
  String TagFormat = "artist - title";
  bool UseFilters = true;
  std::vector<String> WordFilters;

  // An object with "date" 0 and an empty "ads" array.
  static std::shared_ptr<JSONItem> EmptyBannerSet();

 private:
  void UseOldPrefs();
  std::shared_ptr<FolderItem> file;
  // The settings file was read in full, or written by this run: a save may replace it.
  bool fileRead = false;
};
