#pragma once
// The about box with the program's version text.

#include "app/ui/TemplateDialog.h"
#include "resources/QT40Ids.h"

class CAboutDlg : public qt40::ui::CTemplateDialog {
public:
  bool Create(wxWindow* parent) { return CTemplateDialog::Create(parent, IDD_ABOUTBOX); }

  // Application title + " Version " + the program file's version text.
  static std::string VersionLine();

protected:
  void OnInitDialog() override;
};
