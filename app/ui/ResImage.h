#pragma once
// Pictures of the resource module as wx images.

#include <wx/bitmap.h>
#include <wx/image.h>

#include "platform/ResourceModule.h"

namespace qt40::ui {

// The decoded picture with its alpha channel; an invalid image when empty.
wxImage ToWxImage(const CImage& image);

// Icon or bitmap of the current resource module; wxNullBitmap when missing.
wxBitmap LoadResIcon(unsigned id, int wantedSize = 32);
wxBitmap LoadResBitmap(unsigned id);

}  // namespace qt40::ui
