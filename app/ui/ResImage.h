#pragma once
// Pictures of the resource module as wx images.

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

#include "platform/ResourceModule.h"

namespace qt40::ui {

// The decoded picture with its alpha channel; an invalid image when empty.
wxImage ToWxImage(const CImage& image);

// Icon or bitmap of the current resource module; wxNullBitmap when missing.
wxBitmap LoadResIcon(unsigned id, int wantedSize = 32);
wxBitmap LoadResBitmap(unsigned id);

// The same picture at twice the size (the module's ICON2X / BITMAP2X of that
// id); wxNullBitmap when missing or not exactly twice the largest icon /
// the bitmap.
wxBitmap LoadResIcon2x(unsigned id);
wxBitmap LoadResBitmap2x(unsigned id);

// The icon's largest picture and its double, for windows at either scale;
// an empty bundle when the icon is missing.
wxBitmapBundle LoadResIconBundle(unsigned id);
// Every picture of the icon and its double, for a frame.
wxIconBundle LoadResIconFamily(unsigned id);

}  // namespace qt40::ui
