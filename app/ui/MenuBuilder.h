#pragma once
// A menu template as a wx menu bar: the ids (through WxCommandId), '&' mnemonics and the key
// names after '\t'; grayed items start disabled. On GTK a key named after '\t' also runs
// its item, but only when the frame's accelerator table has not taken the key.

#include <set>

#include <wx/menu.h>

#include "platform/ResourceModule.h"

namespace qt40::ui {

// Command ids (resource ids) whose items the frame ticks as it updates the
// menu, as the show/hide commands of the View menu: wx can tick check items only.
using CheckIds = std::set<int>;

// The caller owns the result (until a frame takes it).
wxMenuBar* BuildMenuBar(const CMenuTemplate& menu, const CheckIds& checkIds = {});
wxMenu* BuildMenu(const std::vector<CMenuItem>& items, const CheckIds& checkIds = {});

}  // namespace qt40::ui
