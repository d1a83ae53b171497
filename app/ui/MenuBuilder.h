#pragma once
// A menu template as a wx menu bar: the ids (through WxCommandId), '&' mnemonics and the key
// names after '\t'; grayed items start disabled. On GTK a key named after '\t' also runs
// its item, but only when the frame's accelerator table has not taken the key.

#include <wx/menu.h>

#include "platform/ResourceModule.h"

namespace qt40::ui {

// The caller owns the result (until a frame takes it).
wxMenuBar* BuildMenuBar(const CMenuTemplate& menu);
wxMenu* BuildMenu(const std::vector<CMenuItem>& items);

}  // namespace qt40::ui
