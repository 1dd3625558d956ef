#include "settings/Settings.h"

#include <cerrno>

#include "platform/Exceptions.h"
#include "platform/Text.h"

namespace {

// A member's value that must be a JSON object (isArray false) or a JSON array (isArray true).
// A value of any other kind is treated like a malformed file.
std::shared_ptr<JSONItem> ItemOfKind(const JSONItem& json, const String& name, bool isArray) {
  auto item = json.Value(name).ObjectValue();
  if (item->IsArray() != isArray)
    throw TypeMismatchException("\"" + name + "\" is not " + (isArray ? "an array" : "an object"));
  return item;
}

void AppendTexts(const JSONItem& json, const String& name, std::vector<String>& list) {
  auto array = ItemOfKind(json, name, true);
  for (int64 i = 0; i < array->Count(); ++i) list.push_back(array->ValueAt(i).StringValue());
}

std::shared_ptr<JSONItem> TextArray(const std::vector<String>& list) {
  auto array = JSONItem::NewArray();
  for (const auto& entry : list) array->Add(entry);
  return array;
}

// A settings file that could not be loaded is moved out of the way, so that the next save
// cannot destroy what the user had in it. Every kept-aside copy stays: a later one gets a number.
void KeepAside(const FolderItem& file) {
  const String base = file.Name() + ".unreadable";
  for (int n = 1; n < 10000; ++n) {
    try {
      file.Rename(n == 1 ? base : base + "-" + std::to_string(n), false);
      return;
    } catch (const IOException& e) {
      if (e.ErrorNumber != EEXIST) throw;
    }
  }
  throw IOException("Cannot keep " + file.NativePath() + " aside: too many kept-aside copies", EEXIST);
}

void KeepAsideQuietly(const FolderItem& file) {
  try {
    KeepAside(file);
  } catch (const IOException&) {
    // Nothing more can be done here; the save will not replace a file it did not read.
  }
}

}  // namespace

Settings::Settings() {
  bool readingFile = false;
  auto endQuietly = [&] {
    if (readingFile) KeepAsideQuietly(*file);
  };
  try {
    TagFormat = "artist - title";
    UseFilters = AddIndexNumbers = IgnoreBackToBackDoubles = true;
    Banners = EmptyBannerSet();

    auto folder = SpecialFolder::ApplicationData()->Child("Vorlyn 2");
    if (!folder->Exists()) folder->CreateAsFolder();
    file = folder->Child("Settings.json");

    auto defaultAds = SpecialFolder::Resources()->Child("default-ads");

    // The banner images are a nicety: a failure to install one (an "ads" that is no folder, a
    // read-only folder) skips that image and must never keep the user's settings from loading.
    auto ads = file->Parent()->Child("ads");
    try {
      if (!ads->Exists()) ads->CreateFolder();
      // Downloads stream into temporary files of our own beside their images; those an earlier
      // run left (it quit or was killed mid-transfer) go. Nothing of this run downloads yet.
      ads->RemoveTemporaryFiles();
    } catch (const IOException&) {
    }

    auto shipped = JSONItem::NewObject();
    for (const auto& item : defaultAds->Children()) {
      if (!Text::EqualsCI(item->Name(), "default.json")) {
        // A file the user already has under that name stays as it is.
        try {
          if (!ads->Child(item->Name())->Exists()) item->CopyTo(*ads);
        } catch (const IOException&) {
        }
      } else {
        auto in = TextInputStream::Open(*item);
        shipped = JSONItem::Parse(in->ReadAll());
        if (!file->Exists()) Banners = shipped;
        in->Close();
      }
    }

    if (!file->Exists()) {
      UseOldPrefs();
      return;
    }

    readingFile = true;
    auto in = TextInputStream::Open(*file);
    String text = in->ReadAll();
    in->Close();
    auto json = JSONItem::Parse(text);

    if (json->HasName("Banners")) {
      Banners = ItemOfKind(*json, "Banners", false);
      bool dated = Banners->HasName("date");
      if (dated && VariantCompare(Banners->Value("date"), shipped->Value("date")) < 0) Banners = shipped;
      if (!dated || !Banners->HasName("ads")) Banners = EmptyBannerSet();
    }
    if (json->HasName("UseFilters")) UseFilters = json->Value("UseFilters").BooleanValue();
    if (json->HasName("AddIndexNumbers")) AddIndexNumbers = json->Value("AddIndexNumbers").BooleanValue();
    if (json->HasName("IgnoreBackToBackDoubles"))
      IgnoreBackToBackDoubles = json->Value("IgnoreBackToBackDoubles").BooleanValue();
    if (json->HasName("TagFormat")) TagFormat = json->Value("TagFormat").StringValue();
    if (json->HasName("WordFilters")) AppendTexts(*json, "WordFilters", WordFilters);
    if (json->HasName("SongFilters")) AppendTexts(*json, "SongFilters", SongFilters);
    fileRead = true;
  } catch (const IOException&) {
    endQuietly();
  } catch (const JSONException&) {
    endQuietly();
  } catch (const KeyNotFoundException&) {
    endQuietly();
  } catch (const TypeMismatchException&) {
    endQuietly();
  }
}

void Settings::Save() {
  auto json = JSONItem::NewObject();
  json->Compact = false;
  json->SetValue("Banners", Banners);
  json->SetValue("UseFilters", UseFilters);
  json->SetValue("AddIndexNumbers", AddIndexNumbers);
  json->SetValue("IgnoreBackToBackDoubles", IgnoreBackToBackDoubles);
  json->SetValue("TagFormat", TagFormat);
  json->SetValue("WordFilters", TextArray(WordFilters));
  json->SetValue("SongFilters", TextArray(SongFilters));

  // A file this run did not read (loading ended before it, or it appeared later) may hold the
  // user's lists: it is kept aside, never replaced. The stream replaces the file only once
  // everything is written.
  NilCheck(file, "The settings file is not set");
  if (!fileRead && file->Exists()) KeepAside(*file);
  auto out = TextOutputStream::Create(*file);
  out->Write(json->ToString());
  out->Close();
  fileRead = true;
}

std::shared_ptr<JSONItem> Settings::EmptyBannerSet() {
  auto set = JSONItem::NewObject();
  set->SetValue("date", int64(0));
  set->SetValue("ads", JSONItem::NewArray());
  return set;
}
