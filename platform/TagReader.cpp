#include "TagReader.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/tag.h>
#include <taglib/tdebuglistener.h>
#include <taglib/wavfile.h>

#include <exception>
#include <filesystem>
#include <system_error>

namespace {

// TagLib reports unreadable files on stderr; a broken file in a drop is not worth that noise.
class SilentListener : public TagLib::DebugListener {
 public:
  void printMessage(const TagLib::String&) override {}
};

void SilenceTagLib() {
  static SilentListener listener;
  static const bool once = (TagLib::setDebugListener(&listener), true);
  (void)once;
}

String Text(const TagLib::String& s) { return s.to8Bit(true); }

// First non-empty text of the two tags, for one field.
template <typename Get>
String Either(const TagLib::Tag* first, const TagLib::Tag* second, Get get) {
  if (first) {
    String t = Text(get(*first));
    if (!t.empty()) return t;
  }
  return second ? Text(get(*second)) : String();
}

}  // namespace

TagLibFileRef::TagLibFileRef(const FolderItem& file) {
  SilenceTagLib();
  const String path = file.NativePath();
  // A folder opens as a stream on some systems; only plain files are audio files.
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;
  try {
    // On Linux the local 8-bit encoding of a path is its UTF-8 bytes.
    TagLib::FileRef ref(path.c_str(), false);
    if (ref.isNull()) return;
    auto tag = std::make_shared<TagLibTag>();
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(ref.file())) {
      // A WAV file may carry an ID3 chunk, a RIFF INFO list or both; the file reference shows only
      // the ID3 chunk, so take each field from whichever holds it, the ID3 chunk first.
      const TagLib::Tag* id3 = wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr;
      const TagLib::Tag* info = wav->hasInfoTag() ? wav->InfoTag() : nullptr;
      tag->Artist = Either(id3, info, [](const TagLib::Tag& t) { return t.artist(); });
      tag->Title = Either(id3, info, [](const TagLib::Tag& t) { return t.title(); });
    } else if (const TagLib::Tag* t = ref.tag()) {
      tag->Artist = Text(t->artist());
      tag->Title = Text(t->title());
    }
    // A file without any tag text may not be audio at all (an empty file, text named .mp3): only
    // then is it worth the look at the audio stream that tells.
    if (tag->Artist.empty() && tag->Title.empty()) {
      TagLib::FileRef probe(path.c_str(), true, TagLib::AudioProperties::Fast);
      const TagLib::AudioProperties* audio = probe.isNull() ? nullptr : probe.audioProperties();
      if (!audio || audio->sampleRate() <= 0) return;
    }
    tag_ = std::move(tag);
    valid_ = true;
  } catch (const std::exception&) {
    // TagLib does not throw by design; should a file still make it, it is just unreadable.
    valid_ = false;
    tag_.reset();
  }
}

String NameExtension(const FolderItem& file) {
  const String name = file.Name();
  const auto dot = name.rfind('.');
  if (dot == String::npos || dot == 0 || dot + 1 == name.size()) return String();
  return name.substr(dot + 1);
}
