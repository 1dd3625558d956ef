/*
 * Builds the single media file type from the shared extension list at start-up and hands it out
 * afterwards. Init returns at once on later calls, so MediaFiles is nullptr only until the first
 * one.
 */
#include "app/FileTypes.h"

namespace myFileTypes {
namespace {
std::shared_ptr<FileType> g_media;
}

std::shared_ptr<FileType> MediaFiles() { return g_media; }

const std::vector<String>& MediaExtensions() {
  static const std::vector<String> extensions = {"mp3", "mp4", "m4a", "wav", "aif", "aiff", "ogg"};
  return extensions;
}

void Init() {
  if (g_media) return;
  String list;
  // The first extension gets only a dot and each later one "; ." before it: mp3 then mp4 gives
  // ".mp3; .mp4".
  for (const String& ext : MediaExtensions()) list += (list.empty() ? "." : "; .") + ext;
  auto t = std::make_shared<FileType>();
  t->Name = "Media Files";
  t->Extensions = list;  // ".mp3; .mp4; .m4a; .wav; .aif; .aiff; .ogg"
  t->MacType = "";
  t->MacCreator = "";
  t->MimeType = "";
  t->Imported = true;
  t->ConformsTo = ", public.data";
  g_media = t;
}

}  // namespace myFileTypes
