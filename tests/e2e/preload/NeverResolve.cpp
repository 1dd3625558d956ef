// A name look-up that never answers, as with a name server that drops every query, preloaded
// into a started program. Each name asked for is appended as a line to the file that
// NEVER_RESOLVE_LOG names, so that a test knows the look-up is under way.
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int getaddrinfo(const char* node, const char* /*service*/, const struct addrinfo* /*hints*/,
                           struct addrinfo** /*res*/) {
  if (const char* log = std::getenv("NEVER_RESOLVE_LOG")) {
    int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      const char* name = node ? node : "";
      char line[256];
      size_t n = std::strlen(name) < sizeof line - 1 ? std::strlen(name) : sizeof line - 1;
      std::memcpy(line, name, n);
      line[n++] = '\n';
      if (::write(fd, line, n) < 0) {
        // nothing to tell anyone
      }
      ::close(fd);
    }
  }
  for (;;) ::pause();
}
