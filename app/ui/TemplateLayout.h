#pragma once
// Fits a template's controls to the desktop's own control sizes. Templates
// measure in dialog units for a toolkit whose drop-down lists and fields are
// barely taller than their text; GTK draws them much taller. The vertical
// (and, where a text needs it, horizontal) dialog unit is stretched until
// every control's native minimum fits its slot, labels are centred on the
// controls of their row, and group boxes keep holding their contents.

#include <vector>

#include <wx/window.h>

#include "platform/ResourceModule.h"

namespace qt40::ui {

// windows[i] is the control built for dialog.controls[i] (nullptr when none
// was built). Places every control anew and returns the client size that
// holds them.
wxSize LayOutForDesktop(wxWindow* parent, const CDialogTemplate& dialog,
                        const std::vector<wxWindow*>& windows);

}  // namespace qt40::ui
