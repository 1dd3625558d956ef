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
  std::vector<String> cells(1);

  for (size_t i = 0; i < items.size(); ++i) {
    TrackItem& item = *items[i];
    if (item.Deleted) continue;

    String artist = item.Artist;
    String title = item.Title;
    if (s.UseFilters) {
      // The song filters judge the tags as stored; the word filters only change what is shown.
      if (!KeepSong(artist) || !KeepSong(title)) continue;
      artist = FilterWords(artist);
      title = FilterWords(title);
    }

    const String& first = artistFirst ? artist : title;
    const String& second = artistFirst ? title : artist;
    line.clear();
    line.reserve(first.size() + second.size() + 3);
    line.append(first).append(" - ").append(second);

    const bool passed = !(s.IgnoreBackToBackDoubles && Text::EqualsCI(line, previous));
    // A row shows as soon as it is no longer a double: the flag left by the last rebuild is not
    // waited for.
    if (passed) {
      previous = line;
      String& cell = cells[0];
      if (s.AddIndexNumbers) {
        cell = Text::Str(number);
        cell.append(". ").append(line);
      } else {
        cell = line;
      }
      list->AddRow(cells);
      list->SetRowTagAt(list->LastRowIndex(), Variant(static_cast<int64>(i)));
      ++number;
    }
    item.Show = passed;
  }

  list->SetScrollPosition(scroll);
}

bool MainWindow::KeepSong(const String& text) {
  for (const String& filter : mySettings->SongFilters) {
    // An empty entry (a hand-edited settings file can hold one) would match every text.
    if (filter.empty()) continue;
    if (Text::IndexOfCI(text, filter) >= 0) return false;
  }
  return true;
}

String MainWindow::FilterWords(const String& text) {
  String result = text;
  for (const String& filter : mySettings->WordFilters) {
    if (filter.empty()) continue;
    if (result.find(filter) == String::npos) continue;  // spares the copy in the common case
    result = Text::ReplaceAll(result, filter, "");
  }
  return Text::Trim(result);
}
