/*
 * Wraps one Xlib connection behind a hidden Impl, so the header needs no X11 names, and every
 * method works through that single Display. FindWindow walks the root window's direct children and
 * matches a process id read from _NET_WM_PID. Width, Height and Pixel read window attributes or a
 * one-pixel image. Close, Focus, Click and Keys send requests and then flush, so each takes effect
 * before the call returns. No method other than Connected checks the display pointer, so Connected
 * should be checked first.
 */
#include "XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <vector>

// Holds the connection, which stays null when XOpenDisplay fails.
struct XDisplay::Impl {
  Display* d = nullptr;
};

XDisplay::XDisplay(const String& display) : impl_(std::make_unique<Impl>()) {
  impl_->d = XOpenDisplay(display.c_str());
}

XDisplay::~XDisplay() {
  if (impl_->d) XCloseDisplay(impl_->d);
}

bool XDisplay::Connected() const { return impl_->d != nullptr; }

unsigned long XDisplay::FindWindow(pid_t pid, int minWidth, unsigned long other) const {
  Display* d = impl_->d;
  Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  ::Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned count = 0;
  unsigned long found = 0;
  // XQueryTree overwrites root with itself and lists only the root's direct children, so a window
  // nested deeper is never matched.
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
  // Children come in stacking order, bottom first, and the loop stops at the first match, so the
  // lowest matching window wins.
  for (unsigned i = 0; i < count && !found; ++i) {
    // Passing an already found window as `other` lets a second window of the same process be
    // found.
    if (children[i] == other) continue;
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, children[i], &attrs) || attrs.map_state != IsViewable || attrs.width < minWidth)
      continue;
    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for one 32-bit CARDINAL item; Xlib returns format-32 items as longs, which is why the
    // data is read as unsigned long below.
    if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data) {
      if (items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) found = children[i];
      XFree(data);
    }
  }
  if (children) XFree(children);
  return found;
}

int XDisplay::Width(unsigned long window) const {
  XWindowAttributes attrs;
  // Gives 0 when the attributes cannot be read.
  return XGetWindowAttributes(impl_->d, window, &attrs) ? attrs.width : 0;
}

int XDisplay::Height(unsigned long window) const {
  XWindowAttributes attrs;
  return XGetWindowAttributes(impl_->d, window, &attrs) ? attrs.height : 0;
}

Color XDisplay::Pixel(unsigned long window, int x, int y) const {
  XImage* img = XGetImage(impl_->d, window, x, y, 1, 1, AllPlanes, ZPixmap);
  // No packed colour exceeds 0xFFFFFF, so this value cannot be mistaken for a real pixel.
  if (!img) return 0xFFFFFFFF;
  unsigned long p = XGetPixel(img, 0, 0);
  auto channel = [p](unsigned long mask) -> Color {
    if (!mask) return 0;
    // Shifts the masked bits down by the mask's lowest set bit; for example, p 0xAABBCC with mask
    // 0xFF0000 gives 0xAA.
    return static_cast<Color>((p & mask) >> __builtin_ctzl(mask)) & 0xFF;
  };
  // Packs the three channels as 0xRRGGBB.
  Color c = channel(img->red_mask) << 16 | channel(img->green_mask) << 8 | channel(img->blue_mask);
  XDestroyImage(img);
  return c;
}

void XDisplay::Close(unsigned long window) const {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  // This is the WM_PROTOCOLS / WM_DELETE_WINDOW client message, with format 32 because the data is
  // carried as longs.
  e.xclient.message_type = XInternAtom(impl_->d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(impl_->d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(impl_->d, window, False, NoEventMask, &e);
  XFlush(impl_->d);
}

void XDisplay::Focus(unsigned long window) const {
  XRaiseWindow(impl_->d, window);
  XSetInputFocus(impl_->d, window, RevertToPointerRoot, CurrentTime);
  XFlush(impl_->d);
}

bool XDisplay::CanFakeInput() const {
  int event, error, major, minor;
  return XTestQueryExtension(impl_->d, &event, &error, &major, &minor);
}

void XDisplay::Click(unsigned long window, int x, int y) const {
  Display* d = impl_->d;
  int rootX = 0, rootY = 0;
  ::Window child;
  // XTest motion takes screen coordinates, so the window's x, y are first turned into root
  // coordinates.
  XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(d, DefaultScreen(d), rootX, rootY, CurrentTime);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XFlush(d);
}

void XDisplay::Keys(const String& combination) const {
  Display* d = impl_->d;
  std::vector<KeyCode> codes;
  size_t start = 0;
  // The <= lets an empty string or a trailing '+' still yield one, empty, name. For "ctrl+q", the
  // first pass takes "ctrl" (end 4), and the second takes "q" and stops.
  while (start <= combination.size()) {
    size_t end = combination.find('+', start);
    String name = combination.substr(start, end == String::npos ? String::npos : end - start);
    KeySym sym = name == "ctrl" ? XK_Control_L : XStringToKeysym(name.c_str());
    codes.push_back(XKeysymToKeycode(d, sym));
    if (end == String::npos) break;
    start = end + 1;
  }
  for (KeyCode c : codes) XTestFakeKeyEvent(d, c, True, CurrentTime);
  // Keys are released in reverse order, so modifiers such as ctrl stay held until the other keys
  // are let go.
  for (auto c = codes.rbegin(); c != codes.rend(); ++c) XTestFakeKeyEvent(d, *c, False, CurrentTime);
  XFlush(d);
}
