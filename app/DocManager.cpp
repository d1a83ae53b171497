/*
 * Splits the newline-separated document string into seven fields and applies them to the document
 * manager. The manager allows one open document and names new documents from the string. It falls
 * back to the first template for any path and keeps a four-entry recent file list.
 */
#include "app/DocManager.h"

#include <vector>

#include "app/RecentFileList.h"
#include "app/ui/CommandIds.h"
#include "resources/QT40Ids.h"

CDocString CDocString::Parse(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t newline = text.find('\n', start);
    // Without a further newline, the rest of the text is the last field: "a\n\nb" gives "a", "",
    // "b".
    fields.push_back(text.substr(start, newline == std::string::npos ? std::string::npos : newline - start));
    if (newline == std::string::npos) break;
    start = newline + 1;
  }
  // A short string is padded with empty fields, and anything past the seventh field is dropped.
  fields.resize(7);
  return {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
}

wxString CDocString::Filter() const {
  wxString ext = wxString::FromUTF8(extension.c_str());
  wxString filter = wxString::FromUTF8(filterName.c_str());
  // With no extension, the filter matches any file.
  if (ext.empty()) return filter + "|*";
  return filter + "|*" + ext;
}

CDocManager::CDocManager() : wxDocManager(0, false) {
  // Initialised here, not in the base, so that our file history is the one made.
  Initialize();
  SetMaxDocsOpen(1);
}

void CDocManager::ApplyDocString(const CDocString& docString) {
  m_docString = docString;
  wxString ext = wxString::FromUTF8(docString.extension.c_str());
  // Templates take the extension without its dot: ".bdg" becomes "bdg" and filter "*.bdg".
  if (ext.StartsWith(".")) ext.Remove(0, 1);
  for (wxList::compatibility_iterator node = GetTemplates().GetFirst(); node; node = node->GetNext()) {
    auto* docTemplate = static_cast<wxDocTemplate*>(node->GetData());
    docTemplate->SetDescription(wxString::FromUTF8(docString.fileNewName.c_str()));
    docTemplate->SetFileFilter("*." + ext);
    docTemplate->SetDefaultExtension(ext);
  }
}

wxString CDocManager::MakeNewDocumentName() {
  if (!m_docString.newName.empty()) return wxString::FromUTF8(m_docString.newName.c_str());
  return wxDocManager::MakeNewDocumentName();
}

wxDocTemplate* CDocManager::FindTemplateForPath(const wxString& path) {
  // Returns null only when no template is registered.
  if (wxDocTemplate* byExtension = wxDocManager::FindTemplateForPath(path)) return byExtension;
  wxList::compatibility_iterator first = GetTemplates().GetFirst();
  return first ? static_cast<wxDocTemplate*>(first->GetData()) : nullptr;
}

// Four recent files, whose menu ids start at ID_FILE_MRU_FIRST.
wxFileHistory* CDocManager::OnCreateFileHistory() { return new CRecentFileList(4, qt40::ui::WxCommandId(ID_FILE_MRU_FIRST)); }
