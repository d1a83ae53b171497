#include "tests/gui/ServerScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace guitest {

wxImage ReadServerScreen(const wxRect& rect) {
  static Display* const display = XOpenDisplay(nullptr);
  if (!display || rect.IsEmpty()) return wxImage();
  XImage* shot = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y,
                           static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height), AllPlanes,
                           ZPixmap);
  if (!shot) return wxImage();
  wxImage image(rect.width, rect.height);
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

}  // namespace guitest
