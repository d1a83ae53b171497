#pragma once
// The help books of the Help command: .htb files (zips of HTML pages with
// their project, contents and index files) shown together in wx's HTML help
// viewer, owned by the main window. The viewer's window opens centred on its
// owner and closes with Escape, as the program's dialogs do.

#include <memory>
#include <string>
#include <vector>

class wxHtmlHelpController;
class wxWindow;

class CHelpBook {
public:
  explicit CHelpBook(wxWindow* owner);
  ~CHelpBook();
  CHelpBook(const CHelpBook&) = delete;
  CHelpBook& operator=(const CHelpBook&) = delete;

  // Opens the books at the first one's default topic; the contents list them
  // in the order given. A book after the first that cannot be read is left
  // out. Other books than the last ones (the language changed) replace them.
  // False when the viewer cannot read the first book.
  bool Show(const std::vector<std::string>& paths);

private:
  wxWindow* m_pOwner;
  std::unique_ptr<wxHtmlHelpController> m_pController;
  std::vector<std::string> m_paths;
};
