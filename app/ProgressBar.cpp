/*
 * Draws the percentage bar as a bitmap. ComputeProgress turns done/total into a percentage and a
 * filled width. DrawProgressBitmap renders the percentage in black on white in a work image, then
 * recolours each pixel, inverting the filled columns first so their colours are swapped.
 */
#include "app/ProgressBar.h"

#include <algorithm>
#include <cstdio>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

CProgressGeometry ComputeProgress(int width, short done, short total) {
  CProgressGeometry g;
  // A zero total returns 0 % and no bar before any division.
  if (total == 0) return g;
  g.nPercent = qt40::ComputeProgressPercent(done, total);
  // Widened to long long so width × done cannot overflow int. Example: width 100, done 1, total 3
  // → 100/3, rounded to 33.
  g.nBarWidth = static_cast<int>(DivideRounded(static_cast<long long>(width) * done, total));
  return g;
}

wxBitmap DrawProgressBitmap(const wxSize& size, short done, short total,
                            const wxColour& faceColour, const wxColour& textColour) {
  // Both sides are at least 1 pixel, so an empty size still gives a valid bitmap.
  const int w = std::max(size.x, 1);
  const int h = std::max(size.y, 1);
  const CProgressGeometry g = ComputeProgress(w, done, total);

  // Work image: black percentage on white.
  wxBitmap work(w, h, 24);
  {
    wxMemoryDC dc(work);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    char text[16];
    std::snprintf(text, sizeof text, "%i%%", g.nPercent);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_ANSI_VAR_FONT));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(*wxBLACK);
    const wxSize extent = dc.GetTextExtent(text);
    dc.DrawText(text, (w - extent.x) / 2, 0);
  }
  wxImage image = work.ConvertToImage();
  unsigned char* rgb = image.GetData();
  // Clamped because the bar width may exceed the image, or be negative for a negative done.
  const int inverted = std::clamp(g.nBarWidth, 0, w);
  // White of the work image becomes the face colour, black the text colour;
  // the filled part is inverted first. Grey edges of the glyphs blend.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // 24-bit image data has 3 bytes per pixel and no row padding, so the row stride is w × 3.
      unsigned char* px = rgb + (static_cast<size_t>(y) * w + x) * 3;
      const unsigned char face[3] = {faceColour.Red(), faceColour.Green(), faceColour.Blue()};
      const unsigned char ink[3] = {textColour.Red(), textColour.Green(), textColour.Blue()};
      for (int c = 0; c < 3; ++c) {
        int level = px[c];
        if (x < inverted) level = 255 - level;
        // Level 255 gives the face colour and 0 the ink, with a linear mix between; +127 rounds.
        // Example: face 200, ink 0, level 128 → 25727 / 255 = 100.
        px[c] = static_cast<unsigned char>((ink[c] * (255 - level) + face[c] * level + 127) / 255);
      }
    }
  }
  return wxBitmap(image);
}
