#pragma once
// The application object: start-up (settings, languages, document template,
// command line, main window), the orderly exit that stores the settings, the
// rule for opening a file that is already open, and the about box. It owns
// the window's one channel, which the document and the parameters dialog
// reach through it.

#include <memory>

#include <wx/app.h>
#include <wx/docview.h>

#include "app/TransferControl.h"
#include "app/WxFrontEnd.h"
#include "comm/Communication.h"
#include "document/ChannelHost.h"

class CDocManager;
class CMainFrame;

class CQT40App : public wxApp, public CChannelHost {
public:
  CQT40App();
  ~CQT40App() override;

  bool OnInit() override;
  int OnExit() override;
  void OnInitCmdLine(wxCmdLineParser& parser) override;
  bool OnCmdLineParsed(wxCmdLineParser& parser) override;

  // Every request to open a project file comes here. When the file is the
  // open document, the user may reload it from disk (discarding changes);
  // then the document manager's ordinary open runs. nullptr on failure.
  wxDocument* OpenDocumentFile(const wxString& path);

  CDocManager* DocManager() const { return m_pDocManager.get(); }
  CMainFrame* MainFrame() const;
  CWxFrontEnd& FrontEnd() { return m_frontEnd; }
  qt40::comm::CCommunication& Channel() override { return m_channel; }
  int16_t& DownloadAddress() override { return m_nDownloadAddress; }
  void OnTransferStarted(ETransfer kind) override;
  void OnTransferEnded() override;
  void SetTransferChannel(qt40::comm::CCommunication* channel) override { m_transfer.StopOver(channel); }
  bool AskStopTransfer() override { return m_transfer.AskStop(); }
  CTransferControl& Transfer() { return m_transfer; }

  // Shows the about box modally.
  void ShowAboutBox();

private:
  bool InitInstance();
  void SaveExitSettings();

  void OnAppAbout(wxCommandEvent& event);
  void OnFileNew(wxCommandEvent& event);
  void OnFileOpen(wxCommandEvent& event);

  // Before the document manager: the document talks over the channel until it goes.
  qt40::comm::CCommunication m_channel;
  int16_t m_nDownloadAddress = 0;
  std::unique_ptr<CDocManager> m_pDocManager;
  CWxFrontEnd m_frontEnd;
  CTransferControl m_transfer{m_channel};
  wxString m_strFileToOpen;
  bool m_bExitSettingsWritten = false;
};

// The running application object.
CQT40App& TheApp();
