#include "Mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>

#include "QtSupport.h"
#include "Seams.h"

Mutex::Mutex(String name) : name_(std::move(name)) {}

Mutex::~Mutex() { Leave(); }

bool Mutex::TryEnter() {
  if (fd_ >= 0) return true;
  String folder = Seams::Current().lockFolder.empty() ? S(QDir::tempPath()) : Seams::Current().lockFolder;
  String path = folder + "/" + name_ + ".lock";
  // Never follow a link planted under our name.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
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
