#pragma once
// A modal dialog built from a dialog template of the current resource module.
//
// The controls keep their template ids, so FindWindow(1) finds the OK button.
// The buttons with ids 1 and 2 close the dialog: 1 runs OnOK (validation and
// data transfer, then wxID_OK), 2 runs OnCancel (wxID_CANCEL). Escape and the
// window's close box count as Cancel. ShowModal therefore returns wxID_OK or
// wxID_CANCEL.

#include <wx/dialog.h>

#include "platform/ResourceModule.h"

namespace qt40::ui {

class CTemplateDialog : public wxDialog {
public:
  CTemplateDialog() = default;

  // From template templateId of the current module; false when it is missing.
  bool Create(wxWindow* parent, unsigned templateId);
  bool Create(wxWindow* parent, const CDialogTemplate& dialog);

  unsigned TemplateId() const { return m_nTemplateId; }

protected:
  // Called once the dialog is about to show, after TransferDataToWindow.
  virtual void OnInitDialogTemplate() {}
  virtual void OnOK();
  virtual void OnCancel();

private:
  void OnInitDialogEvent(wxInitDialogEvent& event);
  void OnButton(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);

  unsigned m_nTemplateId = 0;
};

}  // namespace qt40::ui
