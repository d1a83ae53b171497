#pragma once
// The controls of a dialog template as wx windows: same ids, kinds, styles,
// texts and places (dialog units through the parent's font).
//
// Kinds: BUTTON push/default -> wxButton (the default one is the dialog's
// default), check box -> wxCheckBox, radio button -> wxRadioButton (a group
// opens at WS_GROUP), group box -> wxStaticBox; EDIT -> wxTextCtrl
// (ES_PASSWORD hides the characters); STATIC -> wxStaticText, or with SS_ICON
// a wxStaticBitmap showing the icon named by the title ordinal; COMBOBOX
// drop-down list -> wxChoice, drop-down -> wxComboBox (both are
// wxItemContainer); LISTBOX -> wxListBox. A control of another class is left
// out.

#include <wx/font.h>
#include <wx/window.h>

#include "platform/ResourceModule.h"

namespace qt40::ui {

// The font a template asks for: the desktop's GUI face at the template's
// point size (bold from weight 700 on); the GUI font when it names none.
wxFont TemplateFont(const CDialogTemplate& dialog);

// Creates one control as a child of parent; nullptr for an unknown class.
wxWindow* BuildControl(wxWindow* parent, const CDialogControl& control);

}  // namespace qt40::ui
