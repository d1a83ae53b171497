#include "document/QT40Doc.h"

#include "document/QT40View.h"
#include "platform/FrontEnd.h"
#include "platform/ResourceSource.h"
#include "project/ProjectFileIo.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQT40Doc, wxDocument);

bool CQT40Doc::OnNewDocument() {
  if (!wxDocument::OnNewDocument()) return false;
  m_MU50.ClearFileProject();
  m_bProjectValid = 0;
  SendInitialUpdate();
  return true;
}

bool CQT40Doc::OnOpenDocument(const wxString& file) {
  if (!wxDocument::OnOpenDocument(file)) return false;
  SendInitialUpdate();
  return true;
}

void CQT40Doc::SendInitialUpdate() {
  for (wxList::compatibility_iterator node = GetViews().GetFirst(); node; node = node->GetNext())
    if (auto* view = dynamic_cast<CQT40View*>(static_cast<wxView*>(node->GetData()))) view->OnInitialUpdate();
}

bool CQT40Doc::DoOpenDocument(const wxString& file) {
  const std::string path = file.utf8_string();
  const unsigned failure = LoadProjectFile(path, m_MU50, m_bProjectValid);
  if (failure == 0) return true;
  // What was read before the failure must not pass for a project.
  m_MU50.ClearFileProject();
  m_bProjectValid = 0;
  qt40::FrontEnd().MessageBox(qt40::FormatResText(qt40::LoadResString(failure), path),
                              qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
  return false;
}
