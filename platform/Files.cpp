#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "Exceptions.h"
#include "RegularFile.h"
#include "Seams.h"
#include "Text.h"

namespace {

QString Q(const String& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

String S(const QString& s) {
  QByteArray b = s.toUtf8();
  return String(b.constData(), static_cast<size_t>(b.size()));
}

bool IsResourcePath(const String& path) { return !path.empty() && path[0] == ':'; }

// The path without trailing separators (a lone "/" stays).
String StripTrailingSlashes(String path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// "Text files (*.txt)" is passed on as it is; ".txt" becomes "Text files (*.txt)" and
// ".txt; .m3u" "Files (*.txt *.m3u)": a filter the user can read.
QString DialogFilter(const String& filter) {
  if (filter.empty() || filter.find('(') != String::npos) return Q(filter);
  FileType type;
  type.Extensions = filter;
  QStringList patterns;
  for (const auto& ext : type.ExtensionList()) patterns << "*." + Q(ext);
  if (patterns.isEmpty()) return QString();
  const QString label = patterns == QStringList{"*.txt"} ? "Text files" : "Files";
  return label + " (" + patterns.join(' ') + ")";
}

// Where a save dialog starts: the user's documents folder, else the home folder (never the
// program's working folder, which for a program started from a menu is often "/").
QString SaveDialogFolder() {
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

}  // namespace

std::vector<String> FileType::ExtensionList() const {
  std::vector<String> out;
  for (auto part : Text::Split(Extensions, ";")) {
    part = Text::Trim(part);
    size_t dots = part.find_first_not_of('.');
    if (dots == String::npos) continue;  // empty, or nothing but dots
    out.push_back(part.substr(dots));
  }
  return out;
}

FolderItem::FolderItem(String path) : path_(std::move(path)) {}

String FolderItem::ShellPath() const { return Text::ShellQuoted(path_); }

String FolderItem::Name() const {
  String p = StripTrailingSlashes(path_);
  if (p == "/" || p == ":") return p == "/" ? "/" : "";
  size_t slash = p.find_last_of('/');
  if (slash == String::npos) return IsResourcePath(p) ? p.substr(1) : p;
  return p.substr(slash + 1);
}

bool FolderItem::Exists() const {
  // A path that holds a NUL (a dropped address may spell one) names no file, not the one its
  // first part names.
  if (path_.empty() || path_.find('\0') != String::npos) return false;
  if (IsResourcePath(path_)) return QFileInfo::exists(Q(path_));
  struct stat st;
  return ::stat(path_.c_str(), &st) == 0;  // asked for every dropped file
}

int64 FolderItem::Length() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return 0;
  return static_cast<int64>(st.st_size);
}

void FolderItem::Remove() const {
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
    throw IOException("Cannot delete " + path_ + ": " + std::strerror(errno));
}

namespace {
// Our own prefix: the clean-up at start removes only names of this exact form, and the name's
// length does not grow with the final name's (a name near the 255-byte limit still gets one).
constexpr char kTemporaryPrefix[] = ".vorlyn-tmp-";
constexpr size_t kTemporaryPlaces = 6;  // mkstemp fills them with letters and digits
}  // namespace

std::shared_ptr<FolderItem> FolderItem::CreateTemporarySibling() const {
  String parent = StripTrailingSlashes(path_);
  size_t slash = parent.rfind('/');
  String dir = slash == String::npos ? String(".") : parent.substr(0, slash == 0 ? 1 : slash);
  String tmpl = dir + (dir == "/" ? "" : "/") + kTemporaryPrefix + String(kTemporaryPlaces, 'X');
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  int fd = ::mkstemp(buf.data());
  if (fd < 0) throw IOException("Cannot create a file beside " + path_ + ": " + std::strerror(errno));
  ::close(fd);
  return std::make_shared<FolderItem>(String(buf.data()));
}

bool FolderItem::IsTemporarySiblingName(const String& name) {
  const size_t prefix = sizeof kTemporaryPrefix - 1;
  if (name.size() != prefix + kTemporaryPlaces || name.compare(0, prefix, kTemporaryPrefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix), name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

namespace {

int OpenFolder(const String& folder) { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// Calls fn(name, st) for each entry of the open folder, as the entry itself (a link is not
// followed): every entry seen is one of that same folder.
template <typename Fn>
void EachEntryAt(int dirFd, Fn fn) {
  int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return;
  }
  while (struct dirent* e = ::readdir(dir)) {
    String name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    fn(name, st);
  }
  ::closedir(dir);  // closes listFd too
}

}  // namespace

void FolderItem::RemoveTemporaryFiles() const {
  if (IsResourcePath(path_)) return;
  int dirFd = OpenFolder(path_);
  if (dirFd < 0) return;
  const uid_t me = ::getuid();
  EachEntryAt(dirFd, [me, dirFd](const String& name, const struct stat& st) {
    // Only what we made: a regular file of ours with our name. Anything else under such a name
    // (a link, a pipe, a folder, another user's file) is not ours to remove.
    if (!S_ISREG(st.st_mode) || st.st_uid != me || !IsTemporarySiblingName(name)) return;
    ::unlinkat(dirFd, name.c_str(), 0);  // a failure leaves it for the next start
  });
  ::close(dirFd);
}

namespace {

// What a folder of downloads holds beside one target, split into what making room leaves and
// what it may remove.
struct FolderLook {
  struct File {
    struct timespec modified;
    String name;
    int64 bytes;
    dev_t device;
    ino_t inode;
  };
  int64 held = 0;
  int64 removableBytes = 0;
  std::vector<File> removable;
};

// The regular files directly in the folder, by their length; links, folders and other kinds,
// our temporary files and the target itself are not counted.
FolderLook Look(int dirFd, const String& target, const std::set<String>& named, bool makesRoom) {
  FolderLook look;
  const uid_t me = ::getuid();
  EachEntryAt(dirFd, [&](const String& name, const struct stat& st) {
    if (!S_ISREG(st.st_mode) || name == target || FolderItem::IsTemporarySiblingName(name)) return;
    const auto bytes = static_cast<int64>(st.st_size);
    if (makesRoom && st.st_uid == me && named.count(name) == 0) {
      look.removable.push_back({st.st_mtim, name, bytes, st.st_dev, st.st_ino});
      look.removableBytes += bytes;
    } else {
      look.held += bytes;
    }
  });
  return look;
}

// The target's folder, open. `own` tells whether the folder's own entry is that folder and not a
// link to one: a link may point at the user's own files (or at our data folder, settings and
// all), so room is made only in a folder that is really ours. Links further up stay followed.
int TargetFolder(const FolderItem& target, bool& own) {
  own = false;
  auto parent = target.Parent();
  if (!parent || IsResourcePath(parent->NativePath())) return -1;
  const String path = parent->NativePath();
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    own = true;
    return fd;
  }
  return OpenFolder(path);
}

}  // namespace

int64 FolderTotal::HeldBeside(const FolderItem& target) const {
  bool own = false;
  int dirFd = TargetFolder(target, own);
  if (dirFd < 0) return 0;
  int64 held = Look(dirFd, target.Name(), named_, makesRoom_ && own).held;
  ::close(dirFd);
  return held;
}

bool FolderTotal::MakeRoomFor(const FolderItem& target, int64 bytes) const {
  bool own = false;
  int dirFd = TargetFolder(target, own);
  if (dirFd < 0) return bytes <= max_;
  FolderLook look = Look(dirFd, target.Name(), named_, makesRoom_ && own);
  int64 total = look.held + look.removableBytes;
  // Only when it can fit: a download that is not kept removes nothing.
  if (total + bytes > max_ && look.held + bytes <= max_) {
    auto older = [](const FolderLook::File& a, const FolderLook::File& b) {
      if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec < b.modified.tv_sec;
      if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec < b.modified.tv_nsec;
      return a.name < b.name;
    };
    std::sort(look.removable.begin(), look.removable.end(), older);
    for (const auto& file : look.removable) {
      if (total + bytes <= max_) break;
      // Still the file that was looked at: a name that now holds something else is left alone.
      struct stat st {};
      if (::fstatat(dirFd, file.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
          st.st_dev != file.device || st.st_ino != file.inode)
        continue;
      if (::unlinkat(dirFd, file.name.c_str(), 0) == 0) total -= file.bytes;
    }
  }
  ::close(dirFd);
  return total + bytes <= max_;
}

bool FolderItem::IsFolder() const { return QFileInfo(Q(path_)).isDir(); }

std::shared_ptr<FolderItem> FolderItem::Child(const String& name) const {
  if (!path_.empty() && path_.back() == '/') return std::make_shared<FolderItem>(path_ + name);
  return std::make_shared<FolderItem>(path_ + "/" + name);
}

std::shared_ptr<FolderItem> FolderItem::Parent() const {
  String p = StripTrailingSlashes(path_);
  if (p == "/" || p == ":" || p.empty()) return nullptr;
  size_t slash = p.find_last_of('/');
  if (slash == String::npos) {
    // ":name" lies in the resource root; a bare relative name in the working folder.
    return std::make_shared<FolderItem>(IsResourcePath(p) ? ":" : ".");
  }
  if (slash == 0) return std::make_shared<FolderItem>("/");
  return std::make_shared<FolderItem>(StripTrailingSlashes(p.substr(0, slash)));
}

std::vector<std::shared_ptr<FolderItem>> FolderItem::Children() const {
  QDir dir(Q(path_));
  QStringList names =
      dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  std::vector<String> sorted;
  sorted.reserve(static_cast<size_t>(names.size()));
  for (const auto& n : names) sorted.push_back(S(n));
  std::sort(sorted.begin(), sorted.end());  // by name, byte order: the same on every system
  std::vector<std::shared_ptr<FolderItem>> out;
  out.reserve(sorted.size());
  for (const auto& n : sorted) out.push_back(Child(n));
  return out;
}

void FolderItem::CreateAsFolder() const {
  if (IsResourcePath(path_)) return;  // the embedded resources cannot change
  QDir().mkpath(Q(path_));
}

void FolderItem::CreateFolder() const {
  if (IsResourcePath(path_))
    throw IOException("Cannot create folder " + path_ + ": the embedded resources are read-only");
  if (::mkdir(path_.c_str(), 0777) != 0) {
    int err = errno;
    throw IOException("Cannot create folder " + path_ + ": " + std::strerror(err), err);
  }
}

void FolderItem::CopyTo(const FolderItem& folder) const {
  auto target = folder.Child(Name());
  if (IsFolder()) throw IOException("Cannot copy " + path_ + ": it is a folder");
  QFile source(Q(path_));
  if (!source.copy(Q(target->NativePath())))
    throw IOException("Cannot copy " + path_ + " to " + target->NativePath() + ": " + S(source.errorString()));
  // Copies out of the embedded resources come out read-only.
  QFile::setPermissions(Q(target->NativePath()),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

void FolderItem::Rename(const String& newName, bool replace) const {
  if (IsResourcePath(path_)) throw IOException("Cannot rename " + path_ + ": the embedded resources are read-only");
  if (newName.empty() || newName == "." || newName == ".." || newName.find('/') != String::npos)
    throw IOException("Cannot rename " + path_ + ": \"" + newName + "\" is not a plain file name");
  auto parent = Parent();
  if (!parent) throw IOException("Cannot rename " + path_);
  const String target = parent->Child(newName)->NativePath();
  int done = replace ? ::rename(path_.c_str(), target.c_str())
                     : ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  if (done != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without the no-replace rename: check first, then rename.
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0) errno = EEXIST;
    else done = ::rename(path_.c_str(), target.c_str());
  }
  if (done != 0) {
    int err = errno;
    throw IOException("Cannot rename " + path_ + " to " + target + ": " + std::strerror(err), err);
  }
}

std::shared_ptr<FolderItem> FolderItem::ShowSaveFileDialog(const String& filter, const String& defaultName) {
  auto& hooks = Seams::Current();
  if (hooks.saveFileDialog) return hooks.saveFileDialog(filter, defaultName);
  QFileDialog dialog(nullptr, QString(), QDir(SaveDialogFolder()).filePath(Q(defaultName)), DialogFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // A name typed without an extension gets the filter's first one ("list1" is saved as
  // "list1.txt", as the filter promises); the dialog adds it before it asks about replacing a
  // file, so the question names the file that will be written. A name with its own extension
  // stays as typed.
  if (filter.find('(') == String::npos) {
    FileType type;
    type.Extensions = filter;
    const auto extensions = type.ExtensionList();
    if (!extensions.empty()) dialog.setDefaultSuffix(Q(extensions.front()));
  }
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return nullptr;
  return std::make_shared<FolderItem>(S(chosen.first()));
}

namespace Volume {

namespace {

int64 Room(int64 available, int64 size) {
  int64 reserve = Reserve(size);
  return available > reserve ? available - reserve : 0;
}

int64 Room(const struct statvfs& vfs) {
  auto unit = static_cast<int64>(vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize);
  return Room(static_cast<int64>(vfs.f_bavail) * unit, static_cast<int64>(vfs.f_blocks) * unit);
}

}  // namespace

int64 Reserve(int64 volumeBytes) { return std::max<int64>(128LL << 20, volumeBytes / 50); }

int64 RoomAboveReserve(const String& path) {
  if (const auto& seam = Seams::Current().volumeSpace) {
    auto [available, size] = seam(path);
    return Room(available, size);
  }
  struct statvfs vfs {};
  if (::statvfs(path.c_str(), &vfs) != 0) return 0;
  return Room(vfs);
}

int64 RoomAboveReserve(int fd, const String& path) {
  if (Seams::Current().volumeSpace) return RoomAboveReserve(path);
  struct statvfs vfs {};
  if (::fstatvfs(fd, &vfs) != 0) return 0;
  return Room(vfs);
}

}  // namespace Volume

namespace SpecialFolder {

std::shared_ptr<FolderItem> ApplicationData() {
  const String& root = Seams::Current().applicationDataRoot;
  if (!root.empty()) return std::make_shared<FolderItem>(root);
  return std::make_shared<FolderItem>(S(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
}

std::shared_ptr<FolderItem> SharedPreferences() {
  const String& root = Seams::Current().sharedPreferencesRoot;
  if (!root.empty()) return std::make_shared<FolderItem>(root);
  // Qt lists the user's own config folder first, then the system-wide ones ($XDG_CONFIG_DIRS,
  // /etc/xdg on Linux). The shared preferences are the machine's, so take the first folder that
  // is not the user's; fall back to the last one listed.
  QStringList locations = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
  QString own = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  QString home = QDir::homePath();
  for (const auto& location : locations) {
    if (location != own && !location.startsWith(home + "/")) return std::make_shared<FolderItem>(S(location));
  }
  if (!locations.isEmpty()) return std::make_shared<FolderItem>(S(locations.last()));
  return std::make_shared<FolderItem>("/etc/xdg");
}

std::shared_ptr<FolderItem> Resources() {
  const String& root = Seams::Current().resourcesRoot;
  return std::make_shared<FolderItem>(root.empty() ? String(":") : root);
}

}  // namespace SpecialFolder

bool ReadRegularFile(const String& path, QByteArray& bytes, String& why, int& errorNumber, int64 maxBytes) {
  why.clear();
  errorNumber = 0;
  if (IsResourcePath(path)) {
    QFile f(Q(path));
    if (QFileInfo(f).isDir()) {
      why = "it is a folder";
      errorNumber = EISDIR;
      return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
      why = S(f.errorString());
      return false;
    }
    bytes = f.readAll();
    return true;
  }
  // Non-blocking, so that opening a pipe cannot wait for a writer that never comes.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    errorNumber = errno;
    why = std::strerror(errorNumber);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    errorNumber = errno;
    why = std::strerror(errorNumber);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    errorNumber = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
    ::close(fd);
    return false;
  }
  if (maxBytes >= 0 && st.st_size > maxBytes) {
    errorNumber = EFBIG;
    why = "it is too large";
    ::close(fd);
    return false;
  }
  bytes.clear();
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      errorNumber = errno;
      why = std::strerror(errorNumber);
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<qsizetype>(got));
  }
  ::close(fd);
  return true;
}

std::shared_ptr<TextInputStream> TextInputStream::Open(const FolderItem& file) {
  const String path = file.NativePath();
  QByteArray bytes;
  String why;
  int err = 0;
  if (!ReadRegularFile(path, bytes, why, err)) throw IOException("Cannot open " + path + ": " + why, err);
  auto stream = std::make_shared<TextInputStream>();
  stream->data_.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
  return stream;
}

String TextInputStream::ReadAll() {
  String rest = data_.substr(pos_);
  pos_ = data_.size();
  return rest;
}

String TextInputStream::ReadLine() {
  if (pos_ >= data_.size()) return String();
  size_t end = data_.find_first_of("\r\n", pos_);
  if (end == String::npos) {
    String line = data_.substr(pos_);
    pos_ = data_.size();
    return line;
  }
  String line = data_.substr(pos_, end - pos_);
  pos_ = end + 1;
  if (data_[end] == '\r' && pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  return line;
}

bool TextInputStream::EndOfFile() const { return pos_ >= data_.size(); }

struct TextOutputStream::Impl {
  explicit Impl(const String& nativePath) : file(Q(nativePath)), path(nativePath) {}
  QSaveFile file;
  String path;
  bool closed = false;
  String failure;  // why a write fell short; the file is then never committed
  // The old content of a file written in place (no temporary file could be made beside it):
  // writing in place empties the file at once, so a failed write puts this back.
  std::optional<QByteArray> previous;

  void RestorePrevious() {
    if (!previous) return;
    QFile f(Q(path));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(*previous);
  }

  void Fail(int err) {
    if (failure.empty()) failure = err ? String(std::strerror(err)) : "the text could not be written in full";
  }
};

std::shared_ptr<TextOutputStream> TextOutputStream::Create(const FolderItem& file) {
  const String path = file.NativePath();
  if (IsResourcePath(path)) throw IOException("Cannot create " + path + ": the embedded resources are read-only");
  auto impl = std::make_unique<Impl>(path);
  // A folder the user may not write to can still hold a file they may: with no room for the
  // temporary file, the text goes straight into the file.
  impl->file.setDirectWriteFallback(true);
  const String folder = S(QFileInfo(Q(path)).absolutePath());
  if (::access(folder.c_str(), W_OK) != 0) {
    QByteArray old;
    String why;
    int err = 0;
    if (ReadRegularFile(path, old, why, err)) impl->previous = std::move(old);
  }
  errno = 0;
  if (!impl->file.open(QIODevice::WriteOnly)) {
    int err = errno;
    throw IOException("Cannot create " + path + ": " + S(impl->file.errorString()), err);
  }
  auto stream = std::make_shared<TextOutputStream>();
  stream->impl_ = std::move(impl);
  return stream;
}

TextOutputStream::~TextOutputStream() {
  // Never committed: the target keeps its old content.
  if (impl_ && !impl_->closed) {
    impl_->file.cancelWriting();
    impl_->file.commit();  // after cancelWriting this only closes; a temporary file is discarded
    impl_->RestorePrevious();
  }
}

void TextOutputStream::Write(const String& text) {
  if (!impl_ || impl_->closed) throw IOException("The stream is closed");
  if (!impl_->failure.empty()) return;
  // A short write (a full disk, a size limit) is no error to QFile; count the bytes ourselves.
  errno = 0;
  if (impl_->file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
    impl_->Fail(errno);
}

void TextOutputStream::Close() {
  if (!impl_ || impl_->closed) return;
  impl_->closed = true;
  // Buffered text is written here; a short write must not be committed either.
  errno = 0;
  if (impl_->failure.empty() && !impl_->file.flush()) impl_->Fail(errno);
  if (!impl_->failure.empty()) {
    impl_->file.cancelWriting();
    impl_->file.commit();  // discards the temporary file; the target keeps its old content
    impl_->RestorePrevious();
    throw IOException("Cannot write " + impl_->path + ": " + impl_->failure);
  }
  if (!impl_->file.commit())
    throw IOException("Cannot write " + impl_->path + ": " + S(impl_->file.errorString()));
}
