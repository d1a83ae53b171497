#pragma once
// A tool-bar layout of the resource module with its button strip as wx tools.

#include <string>
#include <utility>

#include <wx/toolbar.h>

#include "platform/ResourceModule.h"

namespace qt40::ui {

// A command's string: the prompt before the first '\n', the tool tip after it.
std::pair<std::string, std::string> SplitCommandString(const std::string& text);

// Adds one tool per id (0 = separator), the images cut from strip in the
// layout's button size, and realises the bar. False when the strip does not
// hold an image for every button. A strip2x of exactly twice the strip's size
// gives each tool its picture for windows at twice the scale as well.
bool FillToolBar(wxToolBar* bar, const CToolBarTemplate& layout, const wxBitmap& strip,
                 const wxBitmap& strip2x = wxNullBitmap);

// Sets every tool's tip and prompt from the current module's command strings.
void ApplyCommandTexts(wxToolBar* bar);

}  // namespace qt40::ui
