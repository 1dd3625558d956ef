// Files, folders and text streams. Paths beginning with ":" are the embedded resources.
#pragma once
#include "Core.h"

#include <set>

class FileType {
 public:
  String Name;
  String Extensions;  // ".mp3; .mp4" — each with its dot, separated by "; "
  String MacType, MacCreator, MimeType, ConformsTo;
  bool Imported = false;
  // The extensions without dots, in order.
  std::vector<String> ExtensionList() const;
};

class FolderItem {
 public:
  explicit FolderItem(String path);

  String NativePath() const { return path_; }
  // The path as one single-quoted word for a POSIX shell command line: the shell hands the
  // command the path unchanged, whatever characters it holds.
  String ShellPath() const;
  String Name() const;
  bool Exists() const;
  bool IsFolder() const;
  // The file's size in bytes; 0 when it does not exist.
  int64 Length() const;
  // Deletes the file; IOException when it exists and cannot be deleted.
  void Remove() const;
  // A new, empty file of our own beside this one, for writing a replacement of this file;
  // IOException when it cannot be made. Its name is hidden, unique and of our own prefix
  // (".vorlyn-tmp-" and six letters or digits), whatever the length of this file's name.
  std::shared_ptr<FolderItem> CreateTemporarySibling() const;
  // Whether a file name has exactly the form CreateTemporarySibling gives its files.
  static bool IsTemporarySiblingName(const String& name);
  // Removes from this folder the temporary files of an earlier run: regular files of this user
  // whose name has exactly that form. Nothing else is touched (links, pipes, folders, files of
  // another form or owner); a folder that cannot be read is left alone.
  void RemoveTemporaryFiles() const;

  std::shared_ptr<FolderItem> Child(const String& name) const;
  std::shared_ptr<FolderItem> Parent() const;
  std::vector<std::shared_ptr<FolderItem>> Children() const;  // sorted by name

  void CreateAsFolder() const;  // reports no failure
  void CreateFolder() const;    // IOException when it fails
  // Copies this file into the folder; the copy gets ordinary user permissions. IOException on failure.
  void CopyTo(const FolderItem& folder) const;
  // Renames this file or folder within its folder; this item keeps naming the old path.
  // IOException on failure. With replace off, a taken name is a failure (ErrorNumber EEXIST).
  void Rename(const String& newName, bool replace = true) const;

  // Asks the user for a file to save; nullptr when cancelled. filter e.g. ".txt".
  static std::shared_ptr<FolderItem> ShowSaveFileDialog(const String& filter, const String& defaultName);

 private:
  String path_;
};

// The most that a folder of downloads may hold, and how a whole download makes room there. The
// total counts the regular files directly in the folder by their length (a sparse file by what it
// reads); links, folders and other kinds, our temporary files and the file a download replaces
// are not counted. A file that would pass the total first removes, oldest first by modification
// time, the regular files of this user directly in the folder whose names are not `named`: never
// a link (nor what it points to), a folder or other kind, another user's file, our temporary files
// (another download may be writing one) or the download's own target. A download that could not
// fit even then removes nothing. Nothing is removed either where the folder's own entry is a link.
class FolderTotal {
 public:
  // A total that makes no room.
  explicit FolderTotal(int64 maxBytes) : max_(maxBytes) {}
  FolderTotal(int64 maxBytes, std::set<String> named) : max_(maxBytes), named_(std::move(named)), makesRoom_(true) {}

  int64 MaxBytes() const { return max_; }
  // What target's folder holds beside target that making room would leave: a download may write
  // no more than the total less this.
  int64 HeldBeside(const FolderItem& target) const;
  // Before target takes its name with bytes: makes room where needed, then answers whether the
  // folder stays within its total.
  bool MakeRoomFor(const FolderItem& target, int64 bytes) const;

 private:
  int64 max_;
  std::set<String> named_;
  bool makesRoom_ = false;
};

// Free space for downloads. A download never leaves the volume it writes to with less free than
// a reserve: the larger of 128 MiB and 2 % of the volume. A nearly full disk breaks the user's
// other programs, and the settings save, long before it is quite full; a fixed amount alone would
// be a rounding error on a large volume.
namespace Volume {
// The bytes that a download may still write beside path (a file or folder on the volume) before
// the volume's free space falls to the reserve; 0 when there is no room or it cannot be told.
// The descriptor form asks about the volume of an open file.
int64 RoomAboveReserve(const String& path);
int64 RoomAboveReserve(int fd, const String& path);
// The reserve on a volume of that size in bytes.
int64 Reserve(int64 volumeBytes);
}  // namespace Volume

namespace SpecialFolder {
std::shared_ptr<FolderItem> ApplicationData();
std::shared_ptr<FolderItem> SharedPreferences();
std::shared_ptr<FolderItem> Resources();
}  // namespace SpecialFolder

class TextInputStream {
 public:
  // Only a regular file opens: a folder, pipe, device or socket is an IOException (never waited on).
  static std::shared_ptr<TextInputStream> Open(const FolderItem& file);  // IOException
  String ReadAll();
  // The next line without its end (CR, LF or CR LF); "" past the end.
  String ReadLine();
  bool EndOfFile() const;
  void Close() {}

 private:
  String data_;
  size_t pos_ = 0;
};

// Writes a file atomically: the text goes to a temporary file that replaces the target on Close.
// Only when no temporary file can be made beside the target (a folder the user may not write to)
// is an existing writable file written in place; its old content is then kept in memory and put
// back when the write fails or the stream is dropped without Close.
class TextOutputStream {
 public:
  static std::shared_ptr<TextOutputStream> Create(const FolderItem& file);  // IOException
  ~TextOutputStream();
  void Write(const String& text);
  void Close();  // IOException when the file cannot be written; the old file is then unchanged

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
