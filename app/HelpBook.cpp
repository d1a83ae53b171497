#include "app/HelpBook.h"

#include <memory>

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_zip.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace {

// Centres window on its parent before it is shown, so that the window
// manager maps it there. wx realises some frames ahead of their showing (while
// it waits for the desktop's decoration sizes: a second help window), and the
// toolkit then maps them where the desktop likes; until the window is first
// active such a placement is undone. A desktop that insists (a tiling one)
// keeps its place after a few tries; a window being dragged is the user's.
void CentreOnParentWhenShown(wxTopLevelWindow* window) {
  if (!window->GetParent()) return;
  window->CentreOnParent();
  const wxPoint target = window->GetPosition();
  auto settled = std::make_shared<bool>(false);
  auto corrections = std::make_shared<int>(0);
  window->Bind(wxEVT_ACTIVATE, [settled](wxActivateEvent& event) {
    event.Skip();
    if (event.GetActive()) *settled = true;
  });
  window->Bind(wxEVT_MOVE, [window, target, settled, corrections](wxMoveEvent& event) {
    event.Skip();
    if (*settled || *corrections >= 3 || wxGetMouseState().LeftIsDown()) return;
    if (window->GetPosition() == target) return;
    ++*corrections;
    window->Move(target);
  });
}

// wx's viewer puts its window wherever the desktop places a new frame and
// knows no Escape; the program's other windows open over the main window and
// Escape leaves them.
class CHelpController : public wxHtmlHelpController {
public:
  explicit CHelpController(wxWindow* owner) : wxHtmlHelpController(wxHF_DEFAULT_STYLE, owner) {}

protected:
  wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override {
    wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
    CentreOnParentWhenShown(frame);
    frame->Bind(wxEVT_CHAR_HOOK, [frame](wxKeyEvent& event) {
      if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) frame->Close();
      else event.Skip();
    });
    return frame;
  }
};

}  // namespace

CHelpBook::CHelpBook(wxWindow* owner) : m_pOwner(owner) {}

CHelpBook::~CHelpBook() = default;

bool CHelpBook::Show(const std::vector<std::string>& paths) {
  if (paths.empty()) return false;
  // A book is a zip archive; wx's file system reads into it through this
  // handler, which it keeps until the program ends.
  static const bool zipHandlerAdded = [] {
    wxFileSystem::AddHandler(new wxZipFSHandler);
    return true;
  }();
  (void)zipHandlerAdded;
  if (!m_pController || m_paths != paths) {
    m_pController.reset();
    m_paths.clear();
    auto controller = std::make_unique<CHelpController>(m_pOwner);
    wxLogNull quiet;  // an unreadable book shows nothing, as a missing viewer would
    if (!controller->AddBook(wxFileName(wxString::FromUTF8(paths.front().c_str())), false)) return false;
    for (size_t i = 1; i < paths.size(); ++i)
      controller->AddBook(wxFileName(wxString::FromUTF8(paths[i].c_str())), false);
    m_pController = std::move(controller);
    m_paths = paths;
  }
  return m_pController->DisplayContents();
}
