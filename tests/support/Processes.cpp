/*
 * Reads the process table from /proc/<pid>/stat, one entry per numeric folder; the other functions
 * search that snapshot or, for the lock, try it as a second instance would.
 */
#include "support/Processes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/Support.h"

namespace Support {

std::vector<ProcessInfo> Processes() {
  std::vector<ProcessInfo> all;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    String id = e.path().filename().string();
    if (id.find_first_not_of("0123456789") != String::npos) continue;
    String stat = ReadFile("/proc/" + id + "/stat");
    // The last ')' is used because a name may itself hold parentheses; after ") " come the state
    // at close+2 and the parent at close+4.
    size_t open = stat.find('('), close = stat.rfind(')');
    if (open == String::npos || close == String::npos || close + 4 >= stat.size()) continue;
    ProcessInfo p;
    p.pid = std::stoi(id);
    p.name = stat.substr(open + 1, close - open - 1);
    p.zombie = stat[close + 2] == 'Z';
    p.parent = std::atoi(stat.c_str() + close + 4);
    all.push_back(p);
  }
  return all;
}

std::vector<int> DescendantsNamed(int pid, const String& name) {
  auto all = Processes();
  std::vector<int> below{pid}, found;
  // The list grows while it is walked, giving a breadth-first search; children of zombies are
  // never followed.
  for (size_t i = 0; i < below.size(); ++i) {
    for (const auto& p : all) {
      if (p.parent != below[i] || p.zombie) continue;
      below.push_back(p.pid);
      if (name.empty() || p.name == name) found.push_back(p.pid);
    }
  }
  return found;
}

bool Alive(int pid) {
  for (const auto& p : Processes())
    if (p.pid == pid) return !p.zombie;
  return false;
}

bool LockHeld(const String& lockFolder) {
  int fd = ::open((lockFolder + "/Vorlyn2-" + std::to_string(::geteuid()) + ".lock").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  // Failing the non-blocking lock means another holds it; a lock we did get is released at once.
  bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (!held) ::flock(fd, LOCK_UN);
  ::close(fd);
  return held;
}

}  // namespace Support
