#include "app/TransferControl.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "app/MainFrame.h"
#include "app/MainStatusBar.h"
#include "app/WxFrontEnd.h"
#include "app/lineview/LineViewFrame.h"
#include "app/ui/CommandIds.h"
#include "comm/Communication.h"
#include "platform/FrontEnd.h"
#include "resources/QT40Ids.h"

using qt40::ui::WxCommandId;

namespace {

// The commands that run during a transfer: they neither talk to the device
// nor touch the document, and none of them holds the transfer under a modal
// window. Exit closes the window, which stops the transfer first.
bool RunsDuringTransfer(int id) {
  return id == kStopTransferId || id == WxCommandId(ID_VIEW_TOOLBAR) || id == WxCommandId(ID_VIEW_STATUS_BAR) ||
         id == WxCommandId(ID_HELP_INDEX) || id == WxCommandId(ID_APP_EXIT);
}

constexpr int kDeviceCommands[] = {ID_INFO, ID_UPLOAD, ID_DOWNLOAD};

CMainFrame* MainFrameOf(wxEvent& event) {
  auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
  auto* frame = wxTheApp ? dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow()) : nullptr;
  if (!frame) return nullptr;
  if (!window) return event.GetEventType() == wxEVT_MENU ? frame : nullptr;
  return wxGetTopLevelParent(window) == frame ? frame : nullptr;
}

// A button or a row of the line view that would start a job of its own
// under the transfer (a second download, an upload, a modal window that
// holds the transfer); its Stop button acts.
bool LineViewAction(wxEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type != wxEVT_BUTTON && type != wxEVT_LIST_ITEM_ACTIVATED) return false;
  CLineViewFrame* view = CLineViewFrame::Current();
  auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
  if (!view || !window || wxGetTopLevelParent(window) != view) return false;
  return window != view->StopButton();
}

}  // namespace

CTransferControl::CTransferControl(qt40::comm::CCommunication& channel) : m_rChannel(channel), m_pStopped(&channel) {}

CTransferControl::~CTransferControl() {
  if (m_bRunning) wxEvtHandler::RemoveFilter(this);
}

wxString CTransferControl::StopDownloadQuestion() {
  return _("The device will keep the part already written. Stop anyway?");
}

wxString CTransferControl::HeldBackNote() { return _("Not now: a transfer is running (Esc stops it)."); }

void CTransferControl::Started(ETransfer kind) {
  m_eKind = kind;
  m_bAsking = m_bCloseAfter = false;
  m_strNoted.clear();
  if (!m_bRunning) wxEvtHandler::AddFilter(this);
  m_bRunning = true;
  EnableDeviceCommands(false);
  if (auto* frame = wxTheApp ? dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow()) : nullptr)
    frame->ShowStop(true);
}

void CTransferControl::StopOver(qt40::comm::CCommunication* channel) {
  m_pStopped = channel ? channel : &m_rChannel;
}

void CTransferControl::Ended() {
  m_pStopped = &m_rChannel;
  if (!m_bRunning) return;
  m_bRunning = false;
  wxEvtHandler::RemoveFilter(this);
  auto* frame = wxTheApp ? dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow()) : nullptr;
  if (!frame) return;
  frame->ShowStop(false);
  // The commands' own enabling rules again.
  EnableDeviceCommands(true);
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  // Closed from the main loop, once the command's handler has returned.
  if (m_bCloseAfter) frame->CallAfter([frame] { frame->Close(); });
  m_bCloseAfter = false;
}

bool CTransferControl::AskStop() {
  if (!m_bRunning) return false;
  if (m_pStopped->StopRequested()) return true;
  if (m_bAsking) return false;
  if (m_eKind == ETransfer::Download) {
    m_bAsking = true;
    const int answer = qt40::FrontEnd().MessageBox(StopDownloadQuestion().utf8_string(),
                                                   qt40::MB_YESNO | qt40::MB_ICONQUESTION | qt40::MB_DEFBUTTON2);
    m_bAsking = false;
    // The download may have ended while the question was up.
    if (answer != qt40::IDYES || !m_bRunning) return false;
  }
  m_pStopped->RequestStop();
  return true;
}

int CTransferControl::FilterEvent(wxEvent& event) {
  if (!m_bRunning) return Event_Skip;
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_MENU) return OnCommand(static_cast<wxCommandEvent&>(event)) ? Event_Processed : Event_Skip;
  if (type == wxEVT_CHAR_HOOK) return OnKey(static_cast<wxKeyEvent&>(event)) ? Event_Processed : Event_Skip;
  // A file dropped on the window would open it under the transfer.
  if ((type == wxEVT_DROP_FILES && MainFrameOf(event)) || LineViewAction(event)) {
    ShowNote();
    return Event_Processed;
  }
  if (type == wxEVT_CLOSE_WINDOW && MainFrameOf(event)) {
    OnClose(static_cast<wxCloseEvent&>(event));
    return Event_Processed;
  }
  return Event_Skip;
}

bool CTransferControl::OnCommand(wxCommandEvent& event) {
  if (!MainFrameOf(event) || m_bAsking) return false;
  if (event.GetId() == kStopTransferId) {
    AskStop();
    return true;
  }
  if (RunsDuringTransfer(event.GetId())) return false;
  ShowNote();
  return true;
}

bool CTransferControl::OnKey(wxKeyEvent& event) {
  if (!MainFrameOf(event) || m_bAsking) return false;
  const int key = event.GetKeyCode();
  if (key == WXK_ESCAPE) {
    AskStop();
    return true;
  }
  // A command key: F1 (help), F2 (exit) and F10 (the menu bar) act; the
  // others reach commands that wait for the transfer, or disabled ones.
  const bool functionKey = key >= WXK_F1 && key <= WXK_F24;
  const bool controlKey = event.ControlDown() && key > ' ' && key < 128;
  if ((!functionKey && !controlKey) || key == WXK_F1 || key == WXK_F2 || key == WXK_F10) return false;
  ShowNote();
  return true;
}

void CTransferControl::OnClose(wxCloseEvent& event) {
  if (!event.CanVeto()) {
    m_pStopped->RequestStop();
    event.Skip();
    return;
  }
  event.Veto();
  if (m_bAsking) return;
  if (AskStop()) m_bCloseAfter = true;
}

void CTransferControl::ShowNote() {
  CMainStatusBar* bar = FindMainStatusBar();
  if (!bar) return;
  const int index = bar->CommandToIndex(qt40::kMessagePane);
  if (index < 0) return;
  // The step text stays; the note follows it until the next step's text.
  const wxString current = bar->GetStatusText(index);
  if (current != m_strNoted) m_strPaneText = current;
  m_strNoted = m_strPaneText.Strip(wxString::both);
  if (!m_strNoted.empty()) m_strNoted += "  ";
  m_strNoted += HeldBackNote();
  bar->SetStatusText(m_strNoted, index);
  bar->Update();
}

void CTransferControl::EnableDeviceCommands(bool enable) {
  auto* frame = wxTheApp ? dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow()) : nullptr;
  if (!frame) return;
  // The idle update is off while the transfer runs; afterwards it sets the
  // commands' own rules again.
  for (int id : kDeviceCommands) {
    if (wxMenuBar* bar = frame->GetMenuBar())
      if (bar->FindItem(WxCommandId(id))) bar->Enable(WxCommandId(id), enable);
    if (wxToolBar* tools = frame->ToolBar()) tools->EnableTool(WxCommandId(id), enable);
  }
  if (wxMenuBar* bar = frame->GetMenuBar())
    if (bar->FindItem(kStopTransferId)) bar->Enable(kStopTransferId, !enable);
}
