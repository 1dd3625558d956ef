/*
 * Moves the calling process into a network namespace of its own, inside a new user namespace when
 * not root, mapping the caller's user and group ids onto themselves. It then brings the new
 * namespace's loopback interface up through ioctl calls on a datagram socket. The result is Shared
 * when no namespace was made, Broken when one was made but a later step failed, and Own when every
 * step succeeded.
 */
#include "support/OwnNetwork.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/Core.h"

namespace Support {
namespace {

// Uses one write call, so a short write counts as failure.
bool WriteText(const char* path, const String& text) {
  int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

}  // namespace

Network MakeOwnNetwork() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (uid == 0) {
    if (::unshare(CLONE_NEWNET) != 0) return Network::Shared;
  } else {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return Network::Shared;
    // The same user and group inside, so that files and the program's lock look as outside.
    if (!WriteText("/proc/self/setgroups", "deny") ||
        !WriteText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !WriteText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return Network::Broken;
  }
  // Its loopback interface starts down.
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Network::Broken;
  ifreq lo{};
  std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
  // Reads the current flags first so that only IFF_UP is added.
  bool up = ::ioctl(fd, SIOCGIFFLAGS, &lo) == 0;
  lo.ifr_flags = static_cast<short>(lo.ifr_flags | IFF_UP);
  up = up && ::ioctl(fd, SIOCSIFFLAGS, &lo) == 0;
  ::close(fd);
  return up ? Network::Own : Network::Broken;
}

}  // namespace Support
