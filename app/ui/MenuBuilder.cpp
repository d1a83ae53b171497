#include "app/ui/MenuBuilder.h"

#include "app/ui/CommandIds.h"

namespace qt40::ui {

wxMenu* BuildMenu(const std::vector<CMenuItem>& items) {
  auto* menu = new wxMenu;
  for (const CMenuItem& item : items) {
    const wxString text = wxString::FromUTF8(item.text.c_str());
    if (item.separator) {
      menu->AppendSeparator();
    } else if (item.IsPopup()) {
      menu->AppendSubMenu(BuildMenu(item.children), text);
    } else {
      wxMenuItem* entry = menu->Append(WxCommandId(item.id), text);
      if (item.flags & 0x8) {
        entry->SetCheckable(true);
        entry->Check(true);
      }
      if (item.IsGrayed() || (item.flags & 0x2)) entry->Enable(false);
    }
  }
  return menu;
}

wxMenuBar* BuildMenuBar(const CMenuTemplate& menu) {
  auto* bar = new wxMenuBar;
  for (const CMenuItem& item : menu.items) {
    const wxString text = wxString::FromUTF8(item.text.c_str());
    if (item.IsPopup()) bar->Append(BuildMenu(item.children), text);
  }
  return bar;
}

}  // namespace qt40::ui
