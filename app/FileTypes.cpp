#include "app/FileTypes.h"

namespace myFileTypes {
namespace {
std::shared_ptr<FileType> g_media;
}

std::shared_ptr<FileType> MediaFiles() { return g_media; }

void Init() {
  if (g_media) return;
  auto t = std::make_shared<FileType>();
  t->Name = "Media Files";
  t->Extensions = ".mp3; .mp4; .m4a; .wav; .aif; .aiff; .ogg";
  t->MacType = "";
  t->MacCreator = "";
  t->MimeType = "";
  t->Imported = true;
  t->ConformsTo = ", public.data";
  g_media = t;
}

}  // namespace myFileTypes
