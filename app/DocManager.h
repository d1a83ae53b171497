#pragma once
// The document manager of the program's single document type, and the
// document string (id 128) that names it.

#include <string>

#include <wx/docview.h>

// The seven fields of the document string, empty where it has fewer.
struct CDocString {
  std::string windowTitle;   // title base of the main window
  std::string newName;       // name of a new document ("NEU")
  std::string fileNewName;   // document type for File New
  std::string filterName;    // filter text of the file dialogs
  std::string extension;     // ".bdg"
  std::string registryName;  // identifier of the document type
  std::string typeName;      // document type name

  static CDocString Parse(const std::string& text);
  // "QT/40 Files (*.bdg)|*.bdg" for the file dialogs.
  wxString Filter() const;
};

class CDocManager : public wxDocManager {
public:
  CDocManager();

  // Takes names, filter and extension for the template(s) from the string.
  void ApplyDocString(const CDocString& docString);
  const CDocString& DocString() const { return m_docString; }

  wxString MakeNewDocumentName() override;
  // Every file is offered to the one document, whatever its extension: the
  // reader tells a project from a foreign file, with the document's messages.
  wxDocTemplate* FindTemplateForPath(const wxString& path) override;
  wxFileHistory* OnCreateFileHistory() override;

private:
  CDocString m_docString;
};
