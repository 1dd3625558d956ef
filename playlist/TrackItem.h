// One playlist entry.
#pragma once
#include "platform/Core.h"

class TrackItem {
 public:
  TrackItem(String artist, String title) : Artist(std::move(artist)), Title(std::move(title)) {}

  String Artist;
  // Marks a removed entry. The row builder skips it, though it stays in items.
  bool Deleted = false;
  bool Show = true;
  String Title;
};
