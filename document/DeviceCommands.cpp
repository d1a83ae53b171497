// The three device commands of the document: each asks for the
// communication parameters first, then runs its procedure under the wait
// cursor and shows the outcome in the flags, the info view and the status bar.
// The user may stop each of them between two exchanges; a stopped identity
// read or upload leaves the document as it was.

#include <wx/intl.h>
#include <wx/utils.h>

#include "comm/Communication.h"
#include "document/ChannelHost.h"
#include "document/DownloadArchiving.h"
#include "document/OptionCom.h"
#include "document/QT40Doc.h"
#include "platform/FrontEnd.h"
#include "platform/ResourceSource.h"
#include "project/DownloadCommand.h"
#include "project/InfoFormat.h"
#include "project/UploadCommand.h"
#include "resources/QT40Ids.h"

using qt40::comm::EOutcome;
using qt40::project::CDownloadCommand;
using qt40::project::CMU50Project;
using qt40::project::COutcome;
using qt40::project::CUploadCommand;

namespace {

// Asks for the parameters of the application's channel; true when the user pressed OK.
bool AskParameters(wxWindow* parent, unsigned titleId, uint16_t iconId, int showDownloadAddress) {
  CChannelHost& host = TheChannelHost();
  COptionCom dialog(parent, host.Channel(), host.DownloadAddress());
  dialog.Title = qt40::LoadResString(titleId);
  dialog.IconId = iconId;
  dialog.ShowDownloadAddress = showDownloadAddress;
  return dialog.DoModal() == qt40::IDOK;
}

// The span in which the window offers Stop. A stop asked for in an earlier
// command is forgotten on both ends.
class CTransferScope {
public:
  explicit CTransferScope(ETransfer kind) : m_host(TheChannelHost()) {
    m_host.Channel().ClearStop();
    m_host.OnTransferStarted(kind);
  }
  ~CTransferScope() {
    m_host.OnTransferEnded();
    m_host.Channel().ClearStop();
  }
  CTransferScope(const CTransferScope&) = delete;
  CTransferScope& operator=(const CTransferScope&) = delete;

private:
  CChannelHost& m_host;
};

bool IsStopped(const COutcome& outcome) { return outcome.Kind() == EOutcome::Stopped; }

std::string Utf8(const wxString& text) { return text.utf8_string(); }

// The device column's part of the document, kept so that a stopped read
// leaves it as it was.
struct CDeviceColumn {
  CMU50Project project;
  int bValid = 0;
};

}  // namespace

// The document's part of the upload command: the device column shows the
// identity while the upload runs under the wait cursor, and the uploaded
// engineering becomes the document's project. The document stays bound to its
// file, so Save overwrites that file.
class CQT40Doc::CUploadSteps final : public CUploadCommand {
public:
  explicit CUploadSteps(CQT40Doc& doc) : CUploadCommand(doc.m_MU50), m_doc(doc) {}

protected:
  void OnIdentityRead() override {
    m_doc.m_bDeviceInfoValid = 1;
    m_doc.RefreshViews();
  }
  COutcome RunUpload() override {
    wxBusyCursor wait;
    return CUploadCommand::RunUpload();
  }
  bool OnProjectTaken() override {
    m_doc.Modify(true);
    m_doc.m_bProjectValid = 1;
    return true;
  }

private:
  CQT40Doc& m_doc;
};

// The document's part of the download command: the device column shows what
// the identity read left, also when it failed (nothing is written then).
class CQT40Doc::CDownloadSteps final : public CDownloadCommand {
public:
  explicit CDownloadSteps(CQT40Doc& doc) : CDownloadCommand(doc.m_MU50), m_doc(doc) {}

  COutcome m_xReread;

protected:
  void OnIdentityRead(const COutcome&) override {
    m_doc.m_bDeviceInfoValid = 1;
    m_doc.RefreshViews();
  }
  COutcome RunDownload(bool transmitAddress) override {
    wxBusyCursor wait;
    return CDownloadCommand::RunDownload(transmitAddress);
  }
  void OnIdentityReread(const COutcome& outcome) override {
    m_doc.m_bDeviceInfoValid = 1;
    m_xReread = outcome;
  }

private:
  CQT40Doc& m_doc;
};

void CQT40Doc::OnProjectDownload() {
  std::string pane;
  if (AskParameters(Window(), IDS_CAPTION_DOWNLOAD, IDI_DOWNLOAD, 1)) {
    StatusSetPaneText(qt40::kMessagePane, " ");
    CDownloadSteps steps(*this);
    COutcome outcome;
    {
      CTransferScope transfer(ETransfer::Download);
      outcome = steps.Run(TheChannelHost().DownloadAddress() != 0);
    }
    if (IsStopped(outcome)) {
      RefreshViews();
      pane = Utf8(_("Download stopped."));
      std::string text = Utf8(_("The download was stopped. The device keeps the part of the project "
                                "written before the stop; download the project again to complete it."));
      if (steps.m_xReread.Ok()) {
        const auto column = qt40::project::FormatInfoColumn(m_MU50.m_deviceProject, true, false);
        text += "\n\n" + Utf8(wxString::Format(_("The device now reports HW-Code %s, SW-Code %s, "
                                                  "operating version %s."),
                                                wxString::FromUTF8(column.hwCode), wxString::FromUTF8(column.swCode),
                                                wxString::FromUTF8(column.opVersion)));
      }
      StatusSetPaneText(qt40::kProgressPane, " ");
      qt40::FrontEnd().MessageBox(text, qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
    } else if (outcome.Ok()) {
      pane = RecordDownload();
    }
  }
  RefreshViews();
  EndCommand(pane);
}

// A download that succeeded is kept as the device's version in the archive
// the settings name, so a later backup knows the change came through here.
// Returns what the message pane says then (empty: no archive set).
std::string CQT40Doc::RecordDownload() {
  if (!ArchiveIsSet()) return {};
  CChannelHost& host = TheChannelHost();
  CDownloadedFile file;
  file.project = &m_MU50.m_fileProject;
  file.strPath = PathName();
  file.strTitle = Utf8(GetUserReadableName());
  file.bSaved = !IsModified();
  file.bTransmitAddress = host.DownloadAddress() != 0;
  std::optional<CDownloadArchiving> archived;
  {
    CTransferScope transfer(ETransfer::Upload);
    archived = ArchiveDownload(host.Channel(), file);
  }
  if (!archived) return {};
  StatusSetPaneText(qt40::kProgressPane, " ");
  if (archived->bWarning)
    qt40::FrontEnd().MessageBox(archived->strText, qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
  return archived->strText;
}

void CQT40Doc::OnProjectUpload() {
  if (AskParameters(Window(), IDS_CAPTION_UPLOAD, IDI_UPLOAD, 0)) {
    UploadOverChannel();
    return;
  }
  RefreshViews();
  EndCommand({});
}

void CQT40Doc::UploadOverChannel() {
  std::string stopped;
  StatusSetPaneText(qt40::kMessagePane, " ");
  const CDeviceColumn before{m_MU50.m_deviceProject, m_bDeviceInfoValid};
  COutcome outcome;
  {
    CTransferScope transfer(ETransfer::Upload);
    outcome = CUploadSteps(*this).Run();
  }
  if (IsStopped(outcome)) {
    m_MU50.m_deviceProject = before.project;
    m_bDeviceInfoValid = before.bValid;
    StatusSetPaneText(qt40::kProgressPane, " ");
    stopped = Utf8(_("Upload stopped: the document is unchanged."));
  }
  RefreshViews();
  EndCommand(stopped);
}

void CQT40Doc::OnDeviceInfo() {
  std::string stopped;
  if (AskParameters(Window(), IDS_CAPTION_INFO, IDI_INFO, 0)) {
    StatusSetPaneText(qt40::kMessagePane, " ");
    const CDeviceColumn before{m_MU50.m_deviceProject, m_bDeviceInfoValid};
    COutcome outcome;
    {
      CTransferScope transfer(ETransfer::Info);
      wxBusyCursor wait;
      outcome = m_MU50.ReadInfo();
    }
    m_bDeviceInfoValid = outcome.Ok() ? 1 : 0;
    if (IsStopped(outcome)) {
      m_MU50.m_deviceProject = before.project;
      m_bDeviceInfoValid = before.bValid;
      stopped = Utf8(_("Identity read stopped."));
    }
  }
  StatusSetPaneText(qt40::kProgressPane, " ");
  EndCommand(stopped);
  RefreshViews();
}

void CQT40Doc::EndCommand(const std::string& stopped) {
  if (stopped.empty()) StatusSetPaneTextId(qt40::kMessagePane, IDS_IDLE_MESSAGE);
  else StatusSetPaneText(qt40::kMessagePane, stopped);
}
