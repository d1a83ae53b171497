#pragma once
// An accelerator table of the resource module as a wx accelerator table.

#include <vector>

#include <wx/accel.h>

#include "platform/ResourceModule.h"

namespace qt40::ui {

// The wx key code of a virtual key (F1..F24, letters, digits, the editing
// and cursor keys); 0 for a key without one.
int WxKeyFromVirtualKey(uint16_t virtualKey);

// Entries whose key has no wx code are left out.
std::vector<wxAcceleratorEntry> ToAcceleratorEntries(const std::vector<CAccelerator>& table);
wxAcceleratorTable BuildAcceleratorTable(const std::vector<CAccelerator>& table);

}  // namespace qt40::ui
