// A named lock shared by every process on the machine. The operating system releases it when
// the holding process ends, however it ends.
#pragma once
#include "Core.h"

class Mutex {
 public:
  explicit Mutex(String name);
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Takes the lock without waiting; false when another process holds it.
  bool TryEnter();
  void Leave();

 private:
  String name_;
  int fd_ = -1;
};
