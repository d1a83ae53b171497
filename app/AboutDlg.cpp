#include "app/AboutDlg.h"

#include <wx/stattext.h>

#include "platform/FileVersion.h"
#include "platform/ProgramPath.h"
#include "platform/ResourceSource.h"

namespace {
constexpr unsigned kAppTitleString = 57344;
}

std::string CAboutDlg::VersionLine() {
  return qt40::LoadResString(kAppTitleString) + " Version " +
         qt40::GetFileVersionText(qt40::ProgramFilePath());
}

void CAboutDlg::OnInitDialog() {
  if (auto* label = dynamic_cast<wxStaticText*>(FindWindow(kVersionControl)))
    label->SetLabelText(wxString::FromUTF8(VersionLine().c_str()));
  CentreOnParent();
}
