#pragma once
// A modal dialog built from a dialog template of the current resource module:
// same control ids, texts and places. Button 1 ends it with OK (1); button 2,
// Escape and the close box end it with Cancel (2).

#include <wx/dialog.h>

#include "platform/ResourceModule.h"

class CTemplateDialog : public wxDialog {
public:
  CTemplateDialog() = default;
  ~CTemplateDialog() override;

  // Creates the window and its controls, hidden. false when the current
  // module has no such template (the dialog then cannot be shown).
  bool CreateFromTemplate(wxWindow* parent, unsigned templateId);
  bool HasTemplate() const { return m_bCreated; }

  // Shows the dialog modally: 1 (OK) or 2 (Cancel); -1 without a template.
  int DoModal();

protected:
  // Creates one control; the default is the template builder's control.
  virtual wxWindow* CreateControl(const qt40::CDialogControl& control);
  // Runs when the dialog is about to be shown (the members go into the controls).
  virtual void OnInitDialog() {}

  // Ends the dialog with OK or Cancel.
  void EndWithOk() { EndModal(1); }
  void EndWithCancel() {
    if (IsModal()) EndModal(2);
  }

  // The template's own pixel rectangle of a control, in this dialog's units.
  wxPoint ControlPos(const qt40::CDialogControl& control);
  wxSize ControlSize(const qt40::CDialogControl& control);

private:
  bool m_bCreated = false;
};
