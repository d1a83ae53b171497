#pragma once
// The main window while a device command talks to the device. Escape, the
// status bar's Stop button and the menu's Stop entry stop the transfer after
// the exchange under way (a download asks first, as the device then keeps
// part of the new engineering); closing the window stops it the same way and
// closes once the command has ended. The device commands are disabled
// meanwhile; any other command or command key the user gives, and the line
// view's buttons but Stop, are held back with a note in the message pane,
// never dropped unseen.

#include <string>

#include <wx/defs.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/string.h>

#include "document/ChannelHost.h"

namespace qt40::comm {
class CCommunication;
}

// The Stop command of the menu and the status bar; no resource command has it.
inline constexpr int kStopTransferId = wxID_HIGHEST + 40;

class CTransferControl : public wxEventFilter {
public:
  explicit CTransferControl(qt40::comm::CCommunication& channel);
  ~CTransferControl() override;
  CTransferControl(const CTransferControl&) = delete;
  CTransferControl& operator=(const CTransferControl&) = delete;

  void Started(ETransfer kind);
  void Ended();
  // The channel Stop stops while a transfer runs over a channel of its own;
  // nullptr gives the window's channel back. Ended gives it back too.
  void StopOver(qt40::comm::CCommunication* channel);
  bool Running() const { return m_bRunning; }

  // The user's stop: for a download the question first. true when the
  // transfer stops (or was already stopping).
  bool AskStop();

  int FilterEvent(wxEvent& event) override;

  // The question before a download is stopped.
  static wxString StopDownloadQuestion();
  // The note for a command that cannot run during a transfer.
  static wxString HeldBackNote();

private:
  bool OnCommand(wxCommandEvent& event);
  bool OnKey(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);
  void ShowNote();
  void EnableDeviceCommands(bool enable);

  qt40::comm::CCommunication& m_rChannel;  // the window's own
  qt40::comm::CCommunication* m_pStopped;  // the one Stop stops
  ETransfer m_eKind = ETransfer::Info;
  bool m_bRunning = false;
  bool m_bAsking = false;      // the stop question is on the screen
  bool m_bCloseAfter = false;  // the window closes once the command has ended
  // The message pane's own text under a note, and the text with the note.
  wxString m_strPaneText;
  wxString m_strNoted;
};
