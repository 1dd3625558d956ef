#include "Mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>

#include "QtSupport.h"
#include "Seams.h"

Mutex::Mutex(String name) : name_(std::move(name)) {}

Mutex::~Mutex() { Leave(); }

String Mutex::LockFilePath() const {
  String folder = Seams::Current().lockFolder.empty() ? S(QDir::tempPath()) : Seams::Current().lockFolder;
  // Without a usable folder there is no lock file: never fall back to the root folder.
  if (folder.empty() || folder[0] != '/') return String();
  if (folder.back() != '/') folder += '/';
  // One lock per user: another user's run in a shared temporary folder never stops ours.
  return folder + name_ + "-" + std::to_string(::geteuid()) + ".lock";
}

bool Mutex::TryEnter() {
  if (fd_ >= 0) return true;
  const String path = LockFilePath();
  if (path.empty()) return true;
  // Never follow a link planted under our name, and never wait on something that is no file.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return true;  // no usable lock file: nothing shows that another instance runs
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    // Not our own file (another user's, or no regular file): it proves nothing either way.
    ::close(fd);
    return true;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    // Only a lock that another process holds means another instance.
    return err != EWOULDBLOCK;
  }
  fd_ = fd;
  return true;
}

void Mutex::Leave() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}
