#include "app/WxFrontEnd.h"

#include <algorithm>
#include <chrono>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/settings.h>

#include "app/MainStatusBar.h"
#include "app/MessageDialog.h"
#include "app/ProgressBar.h"
#include "document/Login.h"
#include "platform/ResourceSource.h"
#include "resources/QT40Ids.h"

using namespace qt40;

namespace {
constexpr unsigned kButtonMask = 0x000F;
constexpr unsigned kIconMask = 0x00F0;
constexpr unsigned kDefaultButtonMask = 0x0F00;

constexpr auto kYieldInterval = std::chrono::milliseconds(50);

void RefuseClose(wxCloseEvent& event) {
  if (event.CanVeto()) event.Veto();
  else event.Skip();
}

}  // namespace

CMainStatusBar* FindMainStatusBar() {
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (!top) return nullptr;
  return dynamic_cast<CMainStatusBar*>(top->FindWindow(kStatusBarId));
}

int CWxFrontEnd::DefaultAnswer(unsigned style) {
  const bool second = (style & kDefaultButtonMask) == MB_DEFBUTTON2;
  switch (style & kButtonMask) {
    case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
    case MB_YESNO: return second ? IDNO : IDYES;
    case MB_YESNOCANCEL: return second ? IDNO : ((style & kDefaultButtonMask) == 0x200 ? IDCANCEL : IDYES);
    default: return IDOK;
  }
}

void CWxFrontEnd::StartScript(std::deque<int> answers) {
  m_bScripted = true;
  m_answers = std::move(answers);
}

void CWxFrontEnd::StopScript() {
  m_bScripted = false;
  m_answers.clear();
}

int CWxFrontEnd::MessageBox(const std::string& text, unsigned style) {
  if (m_bScripted) {
    m_shown.push_back({text, style});
    if (m_answers.empty()) return DefaultAnswer(style);
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  }
  long wxStyle = 0;
  switch (style & kButtonMask) {
    case MB_OKCANCEL: wxStyle = wxOK | wxCANCEL; break;
    case MB_YESNO: wxStyle = wxYES_NO; break;
    case MB_YESNOCANCEL: wxStyle = wxYES_NO | wxCANCEL; break;
    default: wxStyle = wxOK; break;
  }
  switch (style & kIconMask) {
    case 0x10: wxStyle |= wxICON_ERROR; break;
    case MB_ICONQUESTION: wxStyle |= wxICON_QUESTION; break;
    case MB_ICONEXCLAMATION: wxStyle |= wxICON_EXCLAMATION; break;
    case 0x40: wxStyle |= wxICON_INFORMATION; break;
    default: break;
  }
  const int preferred = DefaultAnswer(style);
  if (preferred == IDNO) wxStyle |= wxNO_DEFAULT;
  if (preferred == IDCANCEL) wxStyle |= wxCANCEL_DEFAULT;
  wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  CMessageDialog dialog(parent, wxString::FromUTF8(text.c_str()),
                        wxString::FromUTF8(LoadResString(IDS_APP_TITLE).c_str()), wxStyle);
  switch (dialog.ShowModal()) {
    case wxID_YES: return IDYES;
    case wxID_NO: return IDNO;
    case wxID_CANCEL: return IDCANCEL;
    default: return IDOK;
  }
}

int CWxFrontEnd::Login(std::string& password, bool& samePasswordOnly) {
  // The main window owns the dialog; it opens with the entries of the last question.
  CLogin login(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  login.m_strPassword = password;
  login.m_bSamePasswordOnly = samePasswordOnly ? 1 : 0;
  if (login.DoModal() != IDOK) return IDCANCEL;
  password = login.m_strPassword;
  samePasswordOnly = login.m_bSamePasswordOnly != 0;
  return IDOK;
}

// The status bar operations run inside a synchronous command. What they
// change is painted at once; at most every 50 ms they let the window system
// through: the main window repaints where it was uncovered, size changes
// apply and the window manager's ping is answered. Outside a transfer that
// can be stopped, keys, clicks and queued commands wait until the command
// has ended and a close request is refused; during one, keys and clicks come
// through to the transfer's filter, which stops, refuses or lets them act.
// Queued commands always wait, and the idle update stays off so that the
// progress bar is not blanked under the command.
void CWxFrontEnd::LetWindowSystemThrough(bool changed) {
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (!top) return;
  const auto now = std::chrono::steady_clock::now();
  if (m_bYielding || now - m_lastYield < kYieldInterval) {
    if (changed) top->Update();
    return;
  }
  m_bYielding = true;
  const long updateInterval = wxUpdateUIEvent::GetUpdateInterval();
  wxUpdateUIEvent::SetUpdateInterval(-1);
  const bool live = m_bLiveInput;
  if (!live) top->Bind(wxEVT_CLOSE_WINDOW, &RefuseClose);
  if (changed) top->Update();
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
    loop->YieldFor(live ? wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT : wxEVT_CATEGORY_UI);
  top->Update();
  if (!live) top->Unbind(wxEVT_CLOSE_WINDOW, &RefuseClose);
  wxUpdateUIEvent::SetUpdateInterval(updateInterval);
  m_lastYield = std::chrono::steady_clock::now();
  m_bYielding = false;
}

void CWxFrontEnd::SetPaneText(int paneId, const std::string& text) {
  CMainStatusBar* bar = FindMainStatusBar();
  if (!bar) return;
  const int index = bar->CommandToIndex(paneId);
  if (index < 0) return;
  const wxString shown = wxString::FromUTF8(text.c_str());
  const bool changed = bar->GetStatusText(index) != shown || bar->HasPaneBitmap(index);
  if (changed) bar->SetStatusText(shown, index);
  LetWindowSystemThrough(changed);
}

void CWxFrontEnd::DrawProgress(int paneId, short done, short total) {
  CMainStatusBar* bar = FindMainStatusBar();
  if (!bar) return;
  const int index = bar->CommandToIndex(paneId);
  if (index < 0) return;
  const wxRect rect = bar->PaneInnerRect(index);
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
  // The picture depends on nothing else: while the pane still shows an
  // equal one, it is not drawn again.
  const int width = std::max(rect.width, 1);
  const CProgressGeometry geometry = ComputeProgress(width, done, total);
  const CShownProgress shown{index,
                             rect.width,
                             rect.height,
                             geometry.nPercent,
                             std::clamp(geometry.nBarWidth, 0, width),
                             face.GetRGB(),
                             ink.GetRGB()};
  const bool changed = !(shown == m_xShownProgress && bar->HasPaneBitmap(index) &&
                         bar->GetStatusText(index) == "  ");
  if (changed) {
    // Two blanks, so that the idle update's single blank counts as a change
    // and erases the bar.
    bar->SetStatusText("  ", index);
    m_xShownProgress = {};
    if (rect.width > 0 && rect.height > 0) {
      bar->SetPaneBitmap(index, DrawProgressBitmap(rect.GetSize(), done, total, face, ink));
      m_xShownProgress = shown;
      ++m_nProgressDrawings;
    }
  }
  LetWindowSystemThrough(changed);
}
