#include "app/HelpBook.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_zip.h>
#include <wx/html/helpctrl.h>
#include <wx/log.h>

CHelpBook::CHelpBook(wxWindow* owner) : m_pOwner(owner) {}

CHelpBook::~CHelpBook() = default;

bool CHelpBook::Show(const std::string& path) {
  // A book is a zip archive; wx's file system reads into it through this
  // handler, which it keeps until the program ends.
  static const bool zipHandlerAdded = [] {
    wxFileSystem::AddHandler(new wxZipFSHandler);
    return true;
  }();
  (void)zipHandlerAdded;
  if (!m_pController || m_strPath != path) {
    m_pController.reset();
    m_strPath.clear();
    auto controller = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, m_pOwner);
    wxLogNull quiet;  // an unreadable book shows nothing, as a missing viewer would
    if (!controller->AddBook(wxFileName(wxString::FromUTF8(path.c_str())), false)) return false;
    m_pController = std::move(controller);
    m_strPath = path;
  }
  return m_pController->DisplayContents();
}
