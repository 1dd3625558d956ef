#include "XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

unsigned long XDisplay::FindWindow(pid_t pid, int minWidth) const {
  Display* d = impl_->d;
  Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  ::Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned count = 0;
  unsigned long found = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, children[i], &attrs) || attrs.map_state != IsViewable || attrs.width < minWidth)
      continue;
    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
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
  return XGetWindowAttributes(impl_->d, window, &attrs) ? attrs.width : 0;
}

Color XDisplay::Pixel(unsigned long window, int x, int y) const {
  XImage* img = XGetImage(impl_->d, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return 0xFFFFFFFF;
  unsigned long p = XGetPixel(img, 0, 0);
  auto channel = [p](unsigned long mask) -> Color {
    if (!mask) return 0;
    return static_cast<Color>((p & mask) >> __builtin_ctzl(mask)) & 0xFF;
  };
  Color c = channel(img->red_mask) << 16 | channel(img->green_mask) << 8 | channel(img->blue_mask);
  XDestroyImage(img);
  return c;
}

void XDisplay::Close(unsigned long window) const {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(impl_->d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(impl_->d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(impl_->d, window, False, NoEventMask, &e);
  XFlush(impl_->d);
}
