/*
 * Starts a private Xvfb, runs programs in throwaway homes, watches their windows over Xlib and
 * plays the source side of an Xdnd drag onto them. XServer forks Xvfb and keeps the display name
 * Xvfb writes back. Process forks the program with a fresh home, its own XDG directories and
 * DISPLAY, records the moment it calls exec, and reads its memory and CPU time from /proc. XClient
 * opens that display, hears map events on the root, tells windows apart by _NET_WM_PID and drives
 * the drag, answering the program's selection requests with the URI list. Listen has to come
 * before the program starts, or WaitMapped gets no MapNotify for its window.
 */
#include "RealWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace realwindow {

// Fractional milliseconds, so sub-millisecond times survive.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the vector by value, so sorting leaves the caller's samples in order; an even count
// averages the middle two, e.g. {1, 3, 5, 7} gives (3 + 5) / 2 = 4.
double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

namespace {

// Looks only in these three directories, not in $PATH; answers an empty string when none holds an
// executable of that name.
String FindInPath(const String& name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const String candidate = String(dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Ends a child: SIGTERM, then SIGKILL after 3 s.
void End(pid_t pid) {
  // A zero or negative pid, as from a failed fork, is left alone: kill(-1) would signal every
  // process this user may signal.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  // 300 tries of 10 ms make the 3 s grace; waitpid also reaps the child, so no zombie is left.
  for (int i = 0; i < 300; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

// In a child right after fork: it ends with the benchmark, however that ends, says nothing, and
// keeps no descriptor of ours but keep.
static void BecomeQuietChild(int keep) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  int devnull = ::open("/dev/null", O_RDWR);
  ::dup2(devnull, 0);
  ::dup2(devnull, 1);
  ::dup2(devnull, 2);
  // Every descriptor from 3 up to 1023 but keep is closed, /dev/null's own among them once it has
  // been copied onto 0, 1 and 2.
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != keep) ::close(fd);
}

// display_ stays empty when Xvfb is not found, the pipe fails, or no full line comes back within a
// poll of 15 s.
XServer::XServer() {
  const String xvfb = FindInPath("Xvfb");
  if (xvfb.empty()) return;
  int fds[2];
  if (::pipe(fds) != 0) return;
  // With -displayfd, Xvfb picks a free display number and writes it, ending in a newline, to the
  // descriptor given, which is why the child keeps fds[1] open.
  pid_ = ::fork();
  if (pid_ == 0) {
    BecomeQuietChild(fds[1]);
    const String fd = std::to_string(fds[1]);
    ::execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
            "tcp", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  String number;
  pollfd pfd{fds[0], POLLIN, 0};
  char buf[32];
  // Reads until a newline arrives; a read of 0 means Xvfb closed the pipe or ended.
  while (::poll(&pfd, 1, 15000) > 0) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
    if (number.find('\n') != String::npos) break;
  }
  ::close(fds[0]);
  // A reply such as "3\n" makes the display ":3".
  if (number.find('\n') != String::npos) display_ = ":" + number.substr(0, number.find('\n'));
}

XServer::~XServer() { End(pid_); }

// ---------------------------------------------------------------------------------------------

Process::Process(const String& executable, const std::vector<String>& args, const String& display,
                 const std::vector<std::pair<String, String>>& homeFiles) {
  // A fresh home per Process, so no settings or caches carry over from one start to the next.
  char tmpl[] = "/tmp/vorlyn-realwindow-XXXXXX";
  home_ = ::mkdtemp(tmpl);
  namespace fs = std::filesystem;
  for (const char* sub : {"/.local/share", "/.config", "/.cache", "/tmp", "/run"}) fs::create_directories(home_ + sub);
  ::chmod((home_ + "/run").c_str(), 0700);
  // homeFiles paths are relative to the home, and their folders are made first.
  for (const auto& [path, content] : homeFiles) {
    fs::create_directories(fs::path(home_ + "/" + path).parent_path());
    std::ofstream(home_ + "/" + path, std::ios::binary) << content;
  }
  // The environment is replaced outright; nothing of this process's own is passed on.
  std::vector<String> env{"HOME=" + home_,
                          "XDG_DATA_HOME=" + home_ + "/.local/share",
                          "XDG_CONFIG_HOME=" + home_ + "/.config",
                          "XDG_CACHE_HOME=" + home_ + "/.cache",
                          "XDG_RUNTIME_DIR=" + home_ + "/run",
                          "TMPDIR=" + home_ + "/tmp",
                          "DISPLAY=" + display,
                          "QT_QPA_PLATFORM=xcb",
                          "PATH=/usr/bin:/bin"};
  // argv and envp are built before fork, so the child only has to exec; the strings live until
  // this constructor returns, long after exec.
  std::vector<char*> argv{const_cast<char*>(executable.c_str())}, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  // The start is the moment the child calls exec, once its own set-up here (the network of its
  // own costs milliseconds) is done: the child hands its clock reading over a pipe.
  int clock[2];
  // O_CLOEXEC keeps both ends from outliving exec in the program.
  if (::pipe2(clock, O_CLOEXEC) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    // A network of its own: as root a plain one, else through a user namespace; where neither is
    // allowed the program shares this one.
    if (::unshare(CLONE_NEWNET) != 0) ::unshare(CLONE_NEWUSER | CLONE_NEWNET);
    BecomeQuietChild(clock[1]);
    // The parent rebuilds the same Clock time point from this tick count.
    const long long now = Clock::now().time_since_epoch().count();
    // A child that cannot hand over its start time ends with 126 and never runs the program.
    if (::write(clock[1], &now, sizeof now) != sizeof now) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(clock[1]);
  long long at = 0;
  // If fork failed or no full reading came, the start falls back to the parent's own clock.
  if (pid_ > 0 && ::read(clock[0], &at, sizeof at) == sizeof at)
    started_ = Clock::time_point(Clock::duration(at));
  else
    started_ = Clock::now();
  ::close(clock[0]);
}

// A child already reaped by Running is not signalled again; the home goes either way.
Process::~Process() {
  if (!exited_) End(pid_);
  std::error_code ec;
  std::filesystem::remove_all(home_, ec);
}

bool Process::Running() {
  if (exited_) return false;
  // Once reaped, the pid is never waited on again, since it may by then belong to another process.
  if (::waitpid(pid_, nullptr, WNOHANG) == pid_) exited_ = true;
  return !exited_;
}

// A line such as "VmRSS:   12345 kB" gives 12345: atol skips the blanks and stops at " kB"; a
// missing field or a vanished process gives -1.
long Process::StatusKB(const char* field) const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  String line;
  const String key = String(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return -1;
}

// Each thread's run time in ns (schedstat's first field), summed over the live threads.
double Process::CpuMs() const {
  // Threads that have ended leave the task folder, so the sum can drop between two calls.
  const String dir = "/proc/" + std::to_string(pid_) + "/task";
  double ns = 0;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      // Skips "." and "..".
      if (e->d_name[0] == '.') continue;
      std::ifstream in(dir + "/" + e->d_name + "/schedstat");
      double run = 0;
      if (in >> run) ns += run;
    }
    ::closedir(d);
  }
  return ns / 1e6;
}

// Polls every 20 ms; last moves only on activity, so the 0.5 ms allowance counts all CPU since the
// quiet spell began, not per poll. True after quietMs without more, false at the timeout.
bool Process::WaitIdle(int quietMs, int timeoutMs) const {
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  double last = CpuMs();
  auto quietSince = Clock::now();
  while (Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double now = CpuMs();
    if (now - last > 0.5) {
      last = now;
      quietSince = Clock::now();
    } else if (Ms(Clock::now() - quietSince) >= quietMs) {
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------

struct XClient::Impl {
  Display* d = nullptr;
  Atom pidAtom = 0;
  Atom aware = 0, enter = 0, position = 0, status = 0, drop = 0, finished = 0, selection = 0, actionCopy = 0;
  Atom uriList = 0, targets = 0, stamp = 0;

  // Waits for the next event up to ms; false when none came.
  bool Next(XEvent& e, int ms) {
    // Xlib may already hold queued events that poll on the socket would not show, hence XPending
    // first; after poll, XPending reads the socket into the queue.
    if (XPending(d) == 0) {
      pollfd pfd{ConnectionNumber(d), POLLIN, 0};
      if (::poll(&pfd, 1, ms) <= 0) return false;
      if (XPending(d) == 0) return false;
    }
    XNextEvent(d, &e);
    return true;
  }

  // _NET_WM_PID is one 32-bit CARDINAL, which Xlib hands back as an unsigned long; -1 when the
  // property is absent.
  pid_t PidOf(::Window w) const {
    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
            Success &&
        data) {
      if (items == 1) pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
      XFree(data);
    }
    return pid;
  }

  // NoEventMask delivers the event to the client that created the window; the flush sends it at
  // once.
  void Send(::Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, &e);
    XFlush(d);
  }

  // Hands the data over as the requestor asks: the list of targets, or the list itself.
  void Answer(const XSelectionRequestEvent& r, const String& data) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = d;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    // A reply with property None tells the requestor the target is refused, as for anything but
    // TARGETS and the list.
    reply.xselection.property = None;
    // Requestors that give no property get the data in a property named by the target.
    const Atom property = r.property != None ? r.property : r.target;
    if (r.target == targets) {
      const Atom list[] = {targets, uriList};
      XChangeProperty(d, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list), 2);
      reply.xselection.property = property;
    } else if (r.target == uriList) {
      XChangeProperty(d, r.requestor, property, uriList, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
      reply.xselection.property = property;
    }
    XSendEvent(d, r.requestor, False, NoEventMask, &reply);
    XFlush(d);
  }
};

// Up to 20 tries 50 ms apart, about a second in all.
XClient::XClient(const String& display) : impl_(std::make_unique<Impl>()) {
  // A busy server may turn a connection away now and then: a few tries.
  for (int i = 0; i < 20 && !impl_->d; ++i) {
    impl_->d = XOpenDisplay(display.c_str());
    if (!impl_->d) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Display* d = impl_->d;
  if (!d) return;
  auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
  impl_->pidAtom = atom("_NET_WM_PID");
  impl_->aware = atom("XdndAware");
  impl_->enter = atom("XdndEnter");
  impl_->position = atom("XdndPosition");
  impl_->status = atom("XdndStatus");
  impl_->drop = atom("XdndDrop");
  impl_->finished = atom("XdndFinished");
  impl_->selection = atom("XdndSelection");
  impl_->actionCopy = atom("XdndActionCopy");
  impl_->uriList = atom("text/uri-list");
  impl_->targets = atom("TARGETS");
  // A property of this client's own, used by Drag only to get a server timestamp.
  impl_->stamp = atom("_REALWINDOW_STAMP");
}

XClient::~XClient() {
  if (impl_->d) XCloseDisplay(impl_->d);
}

bool XClient::Ok() const { return impl_->d != nullptr; }

void XClient::Listen() {
  if (!impl_->d) return;
  // SubstructureNotify on the root brings a MapNotify for each top-level window; XSync makes the
  // selection hold before the program starts.
  XSelectInput(impl_->d, DefaultRootWindow(impl_->d), SubstructureNotifyMask);
  XSync(impl_->d, False);
}

// The time recorded is when this client reads the event, not the server's time; maps of narrower
// windows or of other processes are passed over, and 0 comes back at the timeout.
unsigned long XClient::WaitMapped(pid_t pid, int minWidth, int timeoutMs, Clock::time_point* when) {
  if (!impl_->d) return 0;
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  XEvent e;
  while (Clock::now() < until) {
    if (!impl_->Next(e, 50)) continue;
    if (e.type != MapNotify) continue;
    const auto at = Clock::now();
    if (Width(e.xmap.window) >= minWidth && impl_->PidOf(e.xmap.window) == pid) {
      if (when) *when = at;
      return e.xmap.window;
    }
  }
  return 0;
}

// Looks only at the root's direct children and answers the first viewable match, or 0.
unsigned long XClient::FindWindow(pid_t pid, int minWidth) const {
  Display* d = impl_->d;
  ::Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned count = 0;
  unsigned long found = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.width >= minWidth &&
        impl_->PidOf(children[i]) == pid)
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

// 0 when the window's attributes cannot be read.
int XClient::Width(unsigned long window) const {
  XWindowAttributes a;
  return XGetWindowAttributes(impl_->d, window, &a) ? a.width : 0;
}

int XClient::Height(unsigned long window) const {
  XWindowAttributes a;
  return XGetWindowAttributes(impl_->d, window, &a) ? a.height : 0;
}

// Folds each pixel in as FNV-1a does, xor then multiply; 0 when the image cannot be taken.
unsigned long long XClient::Fingerprint(unsigned long window, int x, int y, int w, int h) const {
  XImage* img = XGetImage(impl_->d, window, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                          ZPixmap);
  if (!img) return 0;
  unsigned long long hash = 1469598103934665603ull;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) hash = (hash ^ XGetPixel(img, i, j)) * 1099511628211ull;
  XDestroyImage(img);
  return hash;
}

// Owns XdndSelection through a hidden window, sends Enter and Position, drops once the window
// accepts, then serves its selection requests; answers true only when done reported true before
// the timeout.
bool XClient::Drag(unsigned long window, int x, int y, const String& uriList, const std::function<void()>& dropping,
                   const std::function<bool()>& done, int timeoutMs, Finished* result) {
  Impl& m = *impl_;
  Display* d = m.d;
  const ::Window root = DefaultRootWindow(d);
  // Larger data would need the protocol's incremental transfer.
  if (uriList.size() + 64 > static_cast<size_t>(XExtendedMaxRequestSize(d)) * 4) {
    std::fprintf(stderr, "drag data of %zu bytes is more than one X request holds\n", uriList.size());
    return false;
  }
  // A 1 x 1 window off the screen, the drag's source and the selection's owner.
  const ::Window source = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(d, source, PropertyChangeMask);
  // A server time for the selection and the messages: the stamp of a property change.
  XChangeProperty(d, source, m.stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent e;
  Time now = CurrentTime;
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // If no PropertyNotify comes before the deadline, now stays CurrentTime.
  while (now == CurrentTime && Clock::now() < until)
    if (m.Next(e, 50) && e.type == PropertyNotify && e.xproperty.window == source) now = e.xproperty.time;
  XSetSelectionOwner(d, m.selection, source, now);

  int rx = 0, ry = 0;
  ::Window child;
  XTranslateCoordinates(d, window, root, x, y, &rx, &ry, &child);
  // Version 5 at most, lowered to what the window's XdndAware announces.
  long version = 5;
  {
    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window, m.aware, 0, 1, False, XA_ATOM, &type, &format, &items, &after, &data) ==
            Success &&
        data) {
      if (items == 1) version = std::min<long>(version, static_cast<long>(*reinterpret_cast<unsigned long*>(data)));
      XFree(data);
    }
  }
  // Enter carries the version in the top byte of l[1] and the only type, text/uri-list, in l[2];
  // bit 0 of l[1] left clear says no more than three types are offered.
  m.Send(window, m.enter, static_cast<long>(source), version << 24, static_cast<long>(m.uriList), 0, 0);
  // The root position is packed as x << 16 | y: (100, 200) gives 0x006400C8.
  m.Send(window, m.position, static_cast<long>(source), 0, (static_cast<long>(rx) << 16) | ry,
         static_cast<long>(now), static_cast<long>(m.actionCopy));

  bool accepted = false, answered = false, sent = false, finished = false, ok = false;
  // After the drop, `done` is asked every 2 ms at most: often enough for the figure, seldom enough
  // not to crowd the X server the program paints through.
  while (Clock::now() < until) {
    if (m.Next(e, sent ? 2 : 50)) {
      // Only a status before the drop counts; bit 0 of l[1] says the window would take it.
      if (e.type == ClientMessage && e.xclient.message_type == m.status && !sent) {
        answered = true;
        accepted = (e.xclient.data.l[1] & 1) != 0;
      } else if (e.type == ClientMessage && e.xclient.message_type == m.finished) {
        finished = true;
        // Bit 0 of l[1] says the window took the drop.
        if (result) *result = {true, (e.xclient.data.l[1] & 1) != 0};
      } else if (e.type == SelectionRequest) {
        m.Answer(e.xselectionrequest, uriList);
      }
    }
    // A refusal ends the drag with false; otherwise dropping runs right before the single
    // XdndDrop.
    if (answered && !sent) {
      if (!accepted) break;
      if (dropping) dropping();
      m.Send(window, m.drop, static_cast<long>(source), 0, static_cast<long>(now), 0, 0);
      sent = true;
    }
    if (sent && done && done()) {
      ok = true;
      break;
    }
  }
  // Serve the rest of the transfer until the window says it is done with the drop.
  while (sent && !finished && Clock::now() < until + std::chrono::seconds(5)) {
    if (!m.Next(e, 50)) continue;
    if (e.type == ClientMessage && e.xclient.message_type == m.finished) {
      finished = true;
      if (result) *result = {true, (e.xclient.data.l[1] & 1) != 0};
    } else if (e.type == SelectionRequest) m.Answer(e.xselectionrequest, uriList);
  }
  // Leave is sent only when no status came at all.
  if (!answered) {
    // Nothing answered: leave the window's drag state clean.
    m.Send(window, XInternAtom(d, "XdndLeave", False), static_cast<long>(source), 0, 0, 0, 0);
  }
  // Destroying the source also ends its ownership of the selection.
  XDestroyWindow(d, source);
  XSync(d, False);
  return ok;
}

// ---------------------------------------------------------------------------------------------

String UriList(const std::vector<String>& paths) {
  // Every byte but letters, digits and "/-._~" is written as %XX, high nibble first: a space gives
  // %20, 0xC3 gives %C3.
  static const char* hex = "0123456789ABCDEF";
  String out;
  for (const String& p : paths) {
    out += "file://";
    for (unsigned char c : p) {
      if (std::isalnum(c) || std::strchr("/-._~", c)) {
        out += static_cast<char>(c);
      } else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
    // Each URI ends in CR LF, as text/uri-list separates them.
    out += "\r\n";
  }
  return out;
}

}  // namespace realwindow
