// A named lock shared by every process of the same user on the machine. The operating system
// releases it when the holding process ends, however it ends.
#pragma once
#include "Core.h"

class Mutex {
 public:
  explicit Mutex(String name);
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Takes the lock without waiting; false only when another process holds it. When the lock
  // cannot be used at all (no temporary folder, a lock file that is not this user's own regular
  // file) it answers true and holds nothing: nothing shows that another instance runs.
  bool TryEnter();
  void Leave();
  // Whether this object holds the lock.
  bool Held() const { return fd_ >= 0; }
  // The lock file: the mutex's name and the user's id, in the temporary folder; "" without one.
  String LockFilePath() const;

 private:
  String name_;
  int fd_ = -1;
};
