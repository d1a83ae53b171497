#pragma once
// The percentage bar that the device procedures draw into a status bar pane.

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

#include "platform/ProgressPercent.h"

using qt40::DivideRounded;

struct CProgressGeometry {
  int nPercent = 0;   // 0..100
  int nBarWidth = 0;  // pixels from the left that show as filled; may exceed the width
};

// p = done * 100 / total limited to 0..100, B = width * done / total (not
// limited), both rounded; a zero total gives 0 % and no bar.
CProgressGeometry ComputeProgress(int width, short done, short total);

// The bar in an image of the given size: the filled part in textColour with the
// percentage in faceColour, the rest the other way round. The percentage
// ("42%") sits centred at the top in the stock variable-pitch font.
wxBitmap DrawProgressBitmap(const wxSize& size, short done, short total,
                            const wxColour& faceColour, const wxColour& textColour);
