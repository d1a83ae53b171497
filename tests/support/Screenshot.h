#pragma once
// Pictures of the program's windows for the documentation and for review.

#include <string>

class wxWindow;

namespace qt40test {

// Saves a picture of the window as build/screenshots/<name>.png; false when
// no picture could be made.
bool SaveScreenshot(wxWindow& window, const std::string& name);

}  // namespace qt40test
