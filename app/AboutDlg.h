#pragma once
// The about box (dialog 100) with the program's version text.

#include "app/ui/TemplateDialog.h"

class CAboutDlg : public qt40::ui::CTemplateDialog {
public:
  static constexpr unsigned kTemplateId = 100;
  static constexpr int kVersionControl = 1032;

  bool Create(wxWindow* parent) { return CTemplateDialog::Create(parent, kTemplateId); }

  // Application title + " Version " + the program file's version text.
  static std::string VersionLine();

protected:
  void OnInitDialog() override;
};
