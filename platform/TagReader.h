// Audio tags. All contact with TagLib is here.
#pragma once
#include "Core.h"
#include "Files.h"

class TagLibTag {
 public:
  String Artist;
  String Title;
};

// A file reference opened on an audio file (tags only, no audio properties).
class TagLibFileRef {
 public:
  explicit TagLibFileRef(const FolderItem& file);
  // False when the file is not an audio file that TagLib can read.
  bool IsValid() const { return valid_; }
  // The file's tag texts; empty texts where the file has none. nullptr when not IsValid.
  std::shared_ptr<TagLibTag> tags() const { return tag_; }

 private:
  bool valid_ = false;
  std::shared_ptr<TagLibTag> tag_;
};

// The name's extension without the dot ("" when it has none).
String NameExtension(const FolderItem& file);
