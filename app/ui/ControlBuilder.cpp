/*
 * Builds wx windows from the controls of a dialog template. BuildControl converts the control's
 * dialog-unit rectangle to pixels through the parent's current font, chooses a builder by the
 * upper-cased class name, and then applies WS_DISABLED and a missing WS_VISIBLE. Each builder maps
 * the template's style bits onto a wx kind and its flags. Every builder takes its id from
 * ControlId, so the control's id equals the folded command id. TemplateFont gives the template's
 * font separately.
 */
#include "app/ui/ControlBuilder.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "app/ui/CommandIds.h"
#include "app/ui/ResImage.h"
#include "app/ui/WinStyles.h"
#include "resources/QT40Ids.h"

namespace qt40::ui {
namespace {

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// Controls without an id get one of wx's own; wx takes ids only below 0x7FFF.
wxWindowID ControlId(const CDialogControl& control) {
  // A control without an id lets wx choose one.
  if (control.id == IDC_NONE) return wxID_ANY;
  return WxCommandId(control.id);
}

wxWindow* BuildButton(wxWindow* parent, const CDialogControl& c, const wxPoint& pos,
                      const wxSize& size) {
  const wxWindowID id = ControlId(c);
  const wxString text = FromUtf8(c.text);
  // The button type is a field of the style, not a single bit. Checked and auto-checked types give
  // the same wxCheckBox.
  switch (c.style & kBsTypeMask) {
    case kBsCheckBox:
    case kBsAutoCheckBox:
      return new wxCheckBox(parent, id, text, pos, size);
    case kBs3State:
    case kBsAuto3State:
      return new wxCheckBox(parent, id, text, pos, size, wxCHK_3STATE);
    case kBsRadioButton:
    case kBsAutoRadioButton:
      // WS_GROUP opens a new radio group, which the following radio buttons join until the next
      // WS_GROUP.
      return new wxRadioButton(parent, id, text, pos, size,
                               (c.style & kWsGroup) ? wxRB_GROUP : 0);
    case kBsGroupBox:
      return new wxStaticBox(parent, id, text, pos, size);
    // Every other button type becomes a push button, and only the default push type is made the
    // dialog's default.
    default: {
      auto* button = new wxButton(parent, id, text, pos, size);
      if ((c.style & kBsTypeMask) == kBsDefPushButton) button->SetDefault();
      return button;
    }
  }
}

wxWindow* BuildEdit(wxWindow* parent, const CDialogControl& c, const wxPoint& pos,
                    const wxSize& size) {
  // Without WS_BORDER the edit field has no border at all.
  long style = (c.style & kWsBorder) ? wxBORDER_SUNKEN : wxBORDER_NONE;
  if (c.style & kEsPassword) style |= wxTE_PASSWORD;
  if (c.style & kEsMultiline) style |= wxTE_MULTILINE;
  if (c.style & kEsReadOnly) style |= wxTE_READONLY;
  // When both centre and right are set, centre wins.
  if (c.style & kEsCenter) style |= wxTE_CENTRE;
  else if (c.style & kEsRight) style |= wxTE_RIGHT;
  return new wxTextCtrl(parent, ControlId(c), FromUtf8(c.text), pos, size, style);
}

wxWindow* BuildStatic(wxWindow* parent, const CDialogControl& c, const wxPoint& pos,
                      const wxSize& size) {
  const uint32_t type = c.style & kSsTypeMask;
  if (type == kSsIcon) {
    // Only an ordinal title names an icon. A text title, or one whose icon does not load, leaves
    // an empty bitmap at the template's size.
    const unsigned iconId = c.textIsOrdinal ? c.textOrdinal : 0;
    const wxBitmapBundle icon = iconId ? LoadResIconBundle(iconId) : wxBitmapBundle();
    // An icon control takes the icon's own size, as the desktop draws it.
    const wxSize iconSize = icon.IsOk() ? icon.GetDefaultSize() : size;
    return new wxStaticBitmap(parent, ControlId(c), icon, pos, iconSize);
  }
  // wxST_NO_AUTORESIZE keeps the template's size when the label changes.
  long style = wxST_NO_AUTORESIZE;
  if (type == kSsCenter) style |= wxALIGN_CENTRE_HORIZONTAL;
  else if (type == kSsRight) style |= wxALIGN_RIGHT;
  else style |= wxALIGN_LEFT;
  // The label is set after creation, so the mnemonic rule below decides how an ampersand is
  // treated.
  auto* label = new wxStaticText(parent, ControlId(c), wxString(), pos, size, style);
  // Without SS_NOPREFIX an ampersand marks the mnemonic; with it, it is shown.
  if (c.style & kSsNoPrefix) label->SetLabelText(FromUtf8(c.text));
  else label->SetLabel(FromUtf8(c.text));
  return label;
}

wxWindow* BuildComboBox(wxWindow* parent, const CDialogControl& c, const wxPoint& pos,
                        const wxSize& size) {
  // The template's height includes the dropped list; the closed box keeps the
  // platform's own height.
  const wxSize closed(size.x, -1);
  const long sort = (c.style & kCbsSort) ? wxCB_SORT : 0;
  // The sort style carries over to both kinds. Any type other than the drop-down list, including a
  // simple box, becomes an editable drop-down.
  if ((c.style & kCbsTypeMask) == kCbsDropDownList)
    return new wxChoice(parent, ControlId(c), pos, closed, 0, nullptr, sort);
  return new wxComboBox(parent, ControlId(c), FromUtf8(c.text), pos, closed, 0, nullptr,
                        sort | wxCB_DROPDOWN);
}

}  // namespace

// A point size of 0 keeps the system size. A weight of 600 stays normal; only 700 and above turn
// bold.
wxFont TemplateFont(const CDialogTemplate& dialog) {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  if (dialog.pointSize > 0) font.SetPointSize(dialog.pointSize);
  if (dialog.weight >= 700) font.SetWeight(wxFONTWEIGHT_BOLD);
  if (dialog.italic) font.SetStyle(wxFONTSTYLE_ITALIC);
  return font;
}

wxWindow* BuildControl(wxWindow* parent, const CDialogControl& c) {
  const wxPoint pos = parent->ConvertDialogToPixels(wxPoint(c.x, c.y));
  const wxSize size = parent->ConvertDialogToPixels(wxSize(c.cx, c.cy));
  // The class name is compared without regard to case, so "Button" and "BUTTON" build the same
  // control.
  const wxString cls = FromUtf8(c.className).Upper();
  wxWindow* window = nullptr;
  if (cls == "BUTTON") window = BuildButton(parent, c, pos, size);
  else if (cls == "EDIT") window = BuildEdit(parent, c, pos, size);
  else if (cls == "STATIC") window = BuildStatic(parent, c, pos, size);
  else if (cls == "COMBOBOX") window = BuildComboBox(parent, c, pos, size);
  else if (cls == "LISTBOX")
    window = new wxListBox(parent, ControlId(c), pos, size, 0, nullptr,
                           (c.style & kLbsSort) ? wxLB_SORT : 0);
  // For an unknown class nothing is created, and the caller gets nullptr.
  if (!window) return nullptr;
  if (c.style & kWsDisabled) window->Disable();
  // A control is shown only when its template sets WS_VISIBLE.
  if (!(c.style & kWsVisible)) window->Hide();
  return window;
}

}  // namespace qt40::ui
