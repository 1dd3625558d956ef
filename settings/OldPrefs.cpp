// Takes the options and filter lists over from the older version's line-based "Pref" file.
#include <cmath>

#include "settings/Settings.h"

namespace {

// A bound line holds the last index of its list (-1 for none), possibly with a fraction.
// The end of the file ends the list too, so a huge bound cannot keep us reading for ever.
void ReadFilterList(TextInputStream& in, std::vector<String>& list) {
  double last = std::trunc(Val(in.ReadLine()));
  for (int64 i = 0; static_cast<double>(i) <= last && !in.EndOfFile(); ++i) list.push_back(in.ReadLine());
}

}  // namespace

void Settings::UseOldPrefs() {
  try {
    auto folder = SpecialFolder::ApplicationData()->Child("Vorlyn");
    if (!folder->Exists()) folder = SpecialFolder::SharedPreferences()->Child("Vorlyn");
    if (!folder->Exists()) return;
    auto pref = folder->Child("Pref");
    if (!pref->Exists()) return;

    auto in = TextInputStream::Open(*pref);
    in->ReadLine();
    ReadFilterList(*in, WordFilters);
    in->ReadLine();
    ReadFilterList(*in, SongFilters);
    AddIndexNumbers = in->ReadLine() == "1";
    IgnoreBackToBackDoubles = in->ReadLine() == "1";
    TagFormat = in->ReadLine() == "0" ? "artist - title" : "title - artist";
    in->Close();
  } catch (...) {
    // An unreadable older file just means nothing more is taken over.
  }
}
