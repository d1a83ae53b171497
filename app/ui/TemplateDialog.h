#pragma once
// A modal dialog built from a dialog template of the current resource module.
//
// The controls keep their template ids, so FindWindow(1) finds the OK button.
// The buttons with ids 1 and 2 close the dialog: 1 runs OnOK (validation and
// data transfer, then OK), 2 runs OnCancel. Escape and the window's close box
// count as Cancel. ShowModal returns wxID_OK or wxID_CANCEL; DoModal returns
// 1 (OK) or 2 (Cancel), as the program's callers expect.

#include <wx/dialog.h>

#include "platform/ResourceModule.h"

namespace qt40::ui {

class CTemplateDialog : public wxDialog {
public:
  CTemplateDialog() = default;
  ~CTemplateDialog() override;

  // Creates the window and its controls, hidden, from template templateId of
  // the current module; false when it is missing (the dialog then cannot be
  // shown).
  bool Create(wxWindow* parent, unsigned templateId);
  bool Create(wxWindow* parent, const CDialogTemplate& dialog);

  bool HasTemplate() const { return m_bCreated; }
  unsigned TemplateId() const { return m_nTemplateId; }

  // Shows the dialog modally: 1 (OK) or 2 (Cancel); -1 without a template.
  int DoModal();

protected:
  // Creates one control while the dialog is built, in template order (the
  // tab order); the default is the template builder's control. Derived
  // dialogs put their own control classes in here.
  virtual wxWindow* CreateControl(const CDialogControl& control);
  // Runs at every showing, after TransferDataToWindow: the members go into
  // the controls.
  virtual void OnInitDialog() {}
  // Button 1. The default validates, transfers the data and ends with OK.
  virtual void OnOK();
  // Button 2, Escape and the close box. The default ends with Cancel.
  virtual void OnCancel();

  // End a modal showing (a modeless one is hidden).
  void EndWithOk();
  void EndWithCancel();

  // The template's rectangle of a control, in this dialog's pixels.
  wxPoint ControlPos(const CDialogControl& control);
  wxSize ControlSize(const CDialogControl& control);

private:
  void OnInitDialogEvent(wxInitDialogEvent& event);
  void OnButton(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  // True when Enter went to the default button.
  bool PressDefaultButton();
  void OnClose(wxCloseEvent& event);

  unsigned m_nTemplateId = 0;
  bool m_bCreated = false;
};

}  // namespace qt40::ui
