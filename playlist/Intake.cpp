// Taking dropped audio files into the track model.
#include "app/FileTypes.h"
#include "mainwindow/MainWindow.h"
#include "platform/TagReader.h"
#include "platform/Text.h"
#include "playlist/TrackItem.h"

namespace {

// The media file type's extensions, compared in its order.
bool Accepted(const String& extension) {
  for (const String& accepted : myFileTypes::MediaExtensions())
    if (Text::EqualsCI(extension, accepted)) return true;
  return false;
}

}  // namespace

void MainWindow::ItemsListbox_Open(Listbox& sender) {
  sender.AddRow("");
  sender.RemoveRow(0);
  if (auto media = myFileTypes::MediaFiles()) sender.AcceptFileDrop(*media);
}

void MainWindow::ItemsListbox_DropObject(Listbox& sender, DragItem& obj, int64 /*action*/) {
  // A drop that does not start with a file takes nothing; the rows are rebuilt all the same.
  if (obj.FolderItemAvailable()) {
    AddItem(obj.FolderItem());
    while (obj.NextItem()) AddItem(obj.FolderItem());
  }
  RefreshListbox();
}

void MainWindow::AddItem(std::shared_ptr<FolderItem> file) {
  if (!file) return;
  if (!Accepted(NameExtension(*file))) return;

  // A file that does not exist (or no longer), a folder, or one TagLib cannot open yields no
  // reader and no tag; such a file is skipped and the rest of the drop is taken. The reader's
  // own open tells whether the file exists: a look of its own would cost every file a stat.
  TagLibFileRef ref(*file);
  auto tag = ref.IsValid() ? ref.tags() : nullptr;
  if (!tag) return;
  String artist = tag->Artist;
  String title = tag->Title;
  items.push_back(std::make_shared<TrackItem>(std::move(artist), std::move(title)));
}
