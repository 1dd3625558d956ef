// The one routine that turns the track items into the list's rows, and its two filters.
#include "mainwindow/MainWindow.h"
#include "platform/Text.h"
#include "playlist/TrackItem.h"
#include "settings/Settings.h"

void MainWindow::RefreshListbox() {
  auto list = ItemsListbox();
  const int64 scroll = list->ScrollPosition();
  list->DeleteAllRows();

  const ::Settings& s = *mySettings;
  const bool artistFirst = Text::EqualsCI(s.TagFormat, "artist - title");
  int64 number = 1;
  String previous;
  String line;
  String filteredArtist, filteredTitle;
  std::vector<String> cells(1);
  // Both filter lists prepared for the search once per rebuild, not once per text.
  Text::AnyOfCI songFilters(s.UseFilters ? UsedSongFilters() : std::vector<String>());
  Text::AnyOf wordFilters(s.UseFilters ? UsedWordFilters() : std::vector<String>());

  for (size_t i = 0; i < items.size(); ++i) {
    TrackItem& item = *items[i];
    if (item.Deleted) continue;

    const String* artist = &item.Artist;
    const String* title = &item.Title;
    if (s.UseFilters) {
      // The song filters judge the tags as stored; the word filters only change what is shown.
      if (!KeepSong(*artist, songFilters) || !KeepSong(*title, songFilters)) continue;
      FilterWords(*artist, wordFilters, filteredArtist);
      FilterWords(*title, wordFilters, filteredTitle);
      artist = &filteredArtist;
      title = &filteredTitle;
    }

    const String& first = artistFirst ? *artist : *title;
    const String& second = artistFirst ? *title : *artist;
    line.clear();
    line.append(first).append(" - ").append(second);

    const bool passed = !(s.IgnoreBackToBackDoubles && Text::EqualsCI(line, previous));
    // A row shows as soon as it is no longer a double: the flag left by the last rebuild is not
    // waited for.
    if (passed) {
      previous.swap(line);  // the line is built afresh for the next item
      String& cell = cells[0];
      if (s.AddIndexNumbers) {
        cell = Text::Str(number);
        cell.append(". ").append(previous);
      } else {
        cell = previous;
      }
      list->AddRow(cells);
      list->SetRowTagAt(list->LastRowIndex(), Variant(static_cast<int64>(i)));
      ++number;
    }
    item.Show = passed;
  }

  list->SetScrollPosition(scroll);
}

// The song filters that take part: an empty entry (a hand-edited settings file can hold one)
// would match every text.
std::vector<String> MainWindow::UsedSongFilters() const {
  std::vector<String> used;
  for (const String& filter : mySettings->SongFilters)
    if (!filter.empty()) used.push_back(filter);
  return used;
}

// An empty word filter removes nothing.
std::vector<String> MainWindow::UsedWordFilters() const {
  std::vector<String> used;
  for (const String& filter : mySettings->WordFilters)
    if (!filter.empty()) used.push_back(filter);
  return used;
}

bool MainWindow::KeepSong(const String& text) {
  Text::AnyOfCI songFilters(UsedSongFilters());
  return KeepSong(text, songFilters);
}

bool MainWindow::KeepSong(const String& text, Text::AnyOfCI& songFilters) { return !songFilters.FoundIn(text); }

String MainWindow::FilterWords(const String& text) {
  String result;
  FilterWords(text, Text::AnyOf(UsedWordFilters()), result);
  return result;
}

void MainWindow::FilterWords(const String& text, const Text::AnyOf& wordFilters, String& result) {
  size_t begin = 0, end = 0;
  // A removal can only bring a filter's text together once something was removed: a text that
  // holds none of them is only trimmed.
  if (!wordFilters.FoundIn(text)) {
    Text::TrimmedRange(text, begin, end);
    result.assign(text, begin, end - begin);
    return;
  }
  String current = text;
  for (const String& filter : mySettings->WordFilters) {
    if (filter.empty()) continue;
    if (current.find(filter) == String::npos) continue;  // spares the copy in the common case
    current = Text::ReplaceAll(current, filter, "");
  }
  Text::TrimmedRange(current, begin, end);
  result.assign(current, begin, end - begin);
}
