#include "app/ui/TemplateLayout.h"

#include <algorithm>
#include <cmath>

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace qt40::ui {
namespace {

// The closed height a template means for a drop-down list: its own height
// counts the opened list as well.
constexpr int kClosedListHeightDu = 12;

bool IsDropDown(const wxWindow* window) {
  return dynamic_cast<const wxChoice*>(window) || dynamic_cast<const wxComboBox*>(window);
}

// Controls whose height the template sets for its content, not for a line.
bool KeepsTemplateHeight(const wxWindow* window) {
  if (dynamic_cast<const wxListBox*>(window) || dynamic_cast<const wxStaticBox*>(window)) return true;
  auto* text = dynamic_cast<const wxTextCtrl*>(window);
  return text && text->IsMultiLine();
}

struct CSlot {
  wxWindow* window = nullptr;
  wxRect templateRect;  // pixels of the template's dialog units
  wxRect rect;          // the new place
};

}  // namespace

wxSize LayOutForDesktop(wxWindow* parent, const CDialogTemplate& dialog,
                        const std::vector<wxWindow*>& windows) {
  std::vector<CSlot> slots;
  const int closedList = parent->ConvertDialogToPixels(wxSize(0, kClosedListHeightDu)).y;
  for (size_t i = 0; i < dialog.controls.size() && i < windows.size(); ++i) {
    if (!windows[i]) continue;
    const CDialogControl& c = dialog.controls[i];
    CSlot slot;
    slot.window = windows[i];
    slot.templateRect = wxRect(parent->ConvertDialogToPixels(wxPoint(c.x, c.y)),
                               parent->ConvertDialogToPixels(wxSize(c.cx, c.cy)));
    if (IsDropDown(slot.window)) slot.templateRect.height = std::min(slot.templateRect.height, closedList);
    slots.push_back(slot);
  }

  // The stretch that lets the most demanding control fit its slot.
  double scaleX = 1.0;
  double scaleY = 1.0;
  for (const CSlot& slot : slots) {
    if (dynamic_cast<wxStaticBox*>(slot.window) || dynamic_cast<wxStaticBitmap*>(slot.window)) continue;
    const wxSize best = slot.window->GetBestSize();
    if (slot.templateRect.width > 0) scaleX = std::max(scaleX, double(best.x) / slot.templateRect.width);
    if (slot.templateRect.height > 0 && !KeepsTemplateHeight(slot.window))
      scaleY = std::max(scaleY, double(best.y) / slot.templateRect.height);
  }
  const auto sx = [scaleX](int v) { return int(std::ceil(v * scaleX)); };
  const auto sy = [scaleY](int v) { return int(std::ceil(v * scaleY)); };

  for (CSlot& slot : slots) {
    const wxRect& t = slot.templateRect;
    slot.rect = wxRect(sx(t.x), sy(t.y), sx(t.width), sy(t.height));
    if (auto* icon = dynamic_cast<wxStaticBitmap*>(slot.window)) {
      slot.rect.SetSize(icon->GetSize());
      continue;
    }
    if (dynamic_cast<wxStaticBox*>(slot.window)) continue;
    const wxSize best = slot.window->GetBestSize();
    slot.rect.width = std::max(slot.rect.width, best.x);
    slot.rect.height = KeepsTemplateHeight(slot.window) ? std::max(slot.rect.height, best.y) : best.y;
    // A line control sits in the middle of its stretched slot.
    slot.rect.y += (sy(t.height) - slot.rect.height) / 2;
  }

  // A label sits on the middle of the control its template row shares.
  for (CSlot& label : slots) {
    if (!dynamic_cast<wxStaticText*>(label.window)) continue;
    const wxRect& lt = label.templateRect;
    for (const CSlot& other : slots) {
      if (&other == &label || dynamic_cast<wxStaticText*>(other.window) ||
          dynamic_cast<wxStaticBox*>(other.window) || dynamic_cast<wxStaticBitmap*>(other.window))
        continue;
      const wxRect& ot = other.templateRect;
      const bool sameRow = lt.y < ot.y + ot.height && ot.y < lt.y + lt.height;
      if (!sameRow || KeepsTemplateHeight(other.window)) continue;
      label.rect.y = other.rect.y + (other.rect.height - label.rect.height) / 2;
      break;
    }
  }

  // Group boxes grow to hold what their template put inside them.
  for (CSlot& box : slots) {
    if (!dynamic_cast<wxStaticBox*>(box.window)) continue;
    for (const CSlot& inner : slots) {
      if (&inner == &box || !box.templateRect.Contains(inner.templateRect)) continue;
      const int margin = box.rect.GetBottom() - sy(inner.templateRect.GetBottom());
      box.rect.SetBottom(std::max(box.rect.GetBottom(), inner.rect.GetBottom() + std::max(margin, 4)));
      box.rect.SetRight(std::max(box.rect.GetRight(), inner.rect.GetRight() + 4));
    }
  }

  wxSize client = parent->ConvertDialogToPixels(wxSize(dialog.cx, dialog.cy));
  client = wxSize(sx(client.x), sy(client.y));
  const wxPoint margin = parent->ConvertDialogToPixels(wxPoint(4, 4));
  for (const CSlot& slot : slots) {
    slot.window->SetSize(slot.rect);
    if (!slot.window->IsShown()) continue;
    client.x = std::max(client.x, slot.rect.GetRight() + 1 + margin.x);
    client.y = std::max(client.y, slot.rect.GetBottom() + 1 + margin.y);
  }
  return client;
}

}  // namespace qt40::ui
