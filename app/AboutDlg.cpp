/*
 * Puts the application title and the program file's version text into the about box's version
 * label, then centres the box on its parent.
 */
#include "app/AboutDlg.h"

#include <wx/stattext.h>

#include "platform/FileVersion.h"
#include "platform/ProgramPath.h"
#include "platform/ResourceSource.h"

std::string CAboutDlg::VersionLine() {
  return qt40::LoadResString(IDS_APP_TITLE) + " Version " +
         qt40::GetFileVersionText(qt40::ProgramFilePath());
}

void CAboutDlg::OnInitDialog() {
  // A missing or non-text version control leaves the label unchanged.
  if (auto* label = dynamic_cast<wxStaticText*>(FindWindow(IDC_VERSION)))
    label->SetLabelText(wxString::FromUTF8(VersionLine().c_str()));
  CentreOnParent();
}
