#pragma once
// The screen as the X server holds it. The toolkit's screen DC does not show
// every window (it misses a second top-level window over the first), so a
// test that compares what the user sees reads the server itself.

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace guitest {

// The pixels of rect in screen coordinates; an invalid image when the
// server cannot be read.
wxImage ReadServerScreen(const wxRect& rect);

// The tool tips on the screen: mapped windows that the window manager never
// sees (override-redirect) and that the toolkit types as tooltips; -1 when the
// server cannot be read.
int MappedTips();

}  // namespace guitest
