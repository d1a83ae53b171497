/*
 * Reads the X server directly for screen tests, through one display connection opened on first use
 * and kept for the process. ReadServerScreen copies a rectangle of the root window into a wxImage
 * pixel by pixel, turning each pixel into 8-bit channels through the image's colour masks.
 * MappedTips walks the root's direct children and counts viewable override-redirect windows typed
 * as tooltips. Both give an empty result, an invalid image or -1, when no display opens.
 */
#include "tests/gui/ServerScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace guitest {
namespace {

Display* ServerDisplay() {
  // A static local: opened once even across threads, never closed, and null for good if the first
  // open fails.
  static Display* const display = XOpenDisplay(nullptr);
  return display;
}

}  // namespace

wxImage ReadServerScreen(const wxRect& rect) {
  Display* const display = ServerDisplay();
  if (!display || rect.IsEmpty()) return wxImage();
  XImage* shot = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y,
                           static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height), AllPlanes,
                           ZPixmap);
  if (!shot) return wxImage();
  wxImage image(rect.width, rect.height);
  // The mask is shifted down to its lowest set bit and the value scaled to 0..255; for a red mask
  // 0xF800, a raw field of 16 gives 16 * 255 / 31 = 131.
  const auto channel = [](unsigned long pixel, unsigned long mask) {
    if (!mask) return static_cast<unsigned char>(0);
    while (!(mask & 1)) {
      mask >>= 1;
      pixel >>= 1;
    }
    return static_cast<unsigned char>((pixel & mask) * 255 / mask);
  };
  for (int y = 0; y < rect.height; ++y)
    for (int x = 0; x < rect.width; ++x) {
      const unsigned long pixel = XGetPixel(shot, x, y);
      image.SetRGB(x, y, channel(pixel, shot->red_mask), channel(pixel, shot->green_mask),
                   channel(pixel, shot->blue_mask));
    }
  XDestroyImage(shot);
  return image;
}

int MappedTips() {
  Display* const display = ServerDisplay();
  if (!display) return -1;
  const Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  const Atom tooltipAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return -1;
  int tips = 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    // Only windows that are shown and bypass the window manager can be tips; others are skipped
    // before their properties are read.
    if (attributes.map_state != IsViewable || !attributes.override_redirect) continue;
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], typeAtom, 0, 8, False, XA_ATOM, &actualType, &format, &items,
                           &after, &data) == Success &&
        data) {
      const auto* types = reinterpret_cast<const Atom*>(data);
      // Each tooltip atom among up to 8 listed types counts once.
      for (unsigned long t = 0; t < items; ++t) tips += types[t] == tooltipAtom ? 1 : 0;
      XFree(data);
    }
  }
  if (children) XFree(children);
  return tips;
}

}  // namespace guitest
