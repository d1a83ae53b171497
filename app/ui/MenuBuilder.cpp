/*
 * Turns a menu template into wx menus. BuildMenuBar makes each top-level popup a menu of the bar,
 * and BuildMenu recurses into the children of each popup, so the tree is built depth first. The
 * same checkIds set is passed down to every level.
 */
#include "app/ui/MenuBuilder.h"

#include "app/ui/CommandIds.h"

namespace qt40::ui {

wxMenu* BuildMenu(const std::vector<CMenuItem>& items, const CheckIds& checkIds) {
  auto* menu = new wxMenu;
  for (const CMenuItem& item : items) {
    const wxString text = wxString::FromUTF8(item.text.c_str());
    if (item.separator) {
      menu->AppendSeparator();
    } else if (item.IsPopup()) {
      menu->AppendSubMenu(BuildMenu(item.children, checkIds), text);
    } else {
      const bool checked = (item.flags & 0x8) != 0;
      // An item becomes a check item when its template ticks it or when the frame will tick it
      // later, so that a later Check call has a check item to act on.
      const bool checkable = checked || checkIds.count(item.id) != 0;
      wxMenuItem* entry = menu->Append(WxCommandId(item.id), text, wxEmptyString,
                                       checkable ? wxITEM_CHECK : wxITEM_NORMAL);
      if (checked) entry->Check(true);
      if (item.IsGrayed() || (item.flags & 0x2)) entry->Enable(false);
    }
  }
  return menu;
}

wxMenuBar* BuildMenuBar(const CMenuTemplate& menu, const CheckIds& checkIds) {
  auto* bar = new wxMenuBar;
  for (const CMenuItem& item : menu.items) {
    const wxString text = wxString::FromUTF8(item.text.c_str());
    // Top-level entries that are not popups, such as plain commands or separators, get no place in
    // the bar.
    if (item.IsPopup()) bar->Append(BuildMenu(item.children, checkIds), text);
  }
  return bar;
}

}  // namespace qt40::ui
