// Other processes as the tests see them: the process table under /proc, and the program's
// single-instance lock as a second instance would test it.
#pragma once
#include <vector>

#include "platform/Core.h"

namespace Support {

struct ProcessInfo {
  int pid = 0, parent = 0;
  String name;
  bool zombie = false;
};
std::vector<ProcessInfo> Processes();

// The live processes below pid (at any depth) named name, or all of them when name is "".
std::vector<int> DescendantsNamed(int pid, const String& name);
// Whether pid is a live process (not a zombie).
bool Alive(int pid);

// Whether some process holds the program's named lock in lockFolder.
bool LockHeld(const String& lockFolder);

}  // namespace Support
