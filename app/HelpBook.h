#pragma once
// The help book of the Help command: a .htb file (a zip of HTML pages with
// their project, contents and index files) shown in wx's HTML help viewer,
// owned by the main window.

#include <memory>
#include <string>

class wxHtmlHelpController;
class wxWindow;

class CHelpBook {
public:
  explicit CHelpBook(wxWindow* owner);
  ~CHelpBook();
  CHelpBook(const CHelpBook&) = delete;
  CHelpBook& operator=(const CHelpBook&) = delete;

  // Opens the book at its default topic; another book than the last one (the
  // language changed) replaces it. False when the viewer cannot read it.
  bool Show(const std::string& path);

private:
  wxWindow* m_pOwner;
  std::unique_ptr<wxHtmlHelpController> m_pController;
  std::string m_strPath;
};
