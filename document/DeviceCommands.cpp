// The three device commands of the document: each asks for the
// communication parameters first, then runs its procedure under the wait
// cursor and shows the outcome in the flags, the info view and the status bar.

#include <wx/utils.h>

#include "document/ChannelHost.h"
#include "document/OptionCom.h"
#include "document/QT40Doc.h"
#include "platform/FrontEnd.h"
#include "platform/ResourceSource.h"
#include "project/DownloadCommand.h"
#include "project/UploadCommand.h"
#include "resources/QT40Ids.h"

using qt40::project::CDownloadCommand;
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

protected:
  void OnIdentityRead(const COutcome&) override {
    m_doc.m_bDeviceInfoValid = 1;
    m_doc.RefreshViews();
  }
  COutcome RunDownload(bool transmitAddress) override {
    wxBusyCursor wait;
    return CDownloadCommand::RunDownload(transmitAddress);
  }
  void OnIdentityReread() override { m_doc.m_bDeviceInfoValid = 1; }

private:
  CQT40Doc& m_doc;
};

void CQT40Doc::OnProjectDownload() {
  if (AskParameters(Window(), IDS_CAPTION_DOWNLOAD, IDI_DOWNLOAD, 1)) {
    StatusSetPaneText(qt40::kMessagePane, " ");
    CDownloadSteps(*this).Run(TheChannelHost().DownloadAddress() != 0);
  }
  RefreshViews();
  StatusSetPaneTextId(qt40::kMessagePane, IDS_IDLE_MESSAGE);
}

void CQT40Doc::OnProjectUpload() {
  if (AskParameters(Window(), IDS_CAPTION_UPLOAD, IDI_UPLOAD, 0)) {
    StatusSetPaneText(qt40::kMessagePane, " ");
    CUploadSteps(*this).Run();
  }
  RefreshViews();
  StatusSetPaneTextId(qt40::kMessagePane, IDS_IDLE_MESSAGE);
}

void CQT40Doc::OnDeviceInfo() {
  if (AskParameters(Window(), IDS_CAPTION_INFO, IDI_INFO, 0)) {
    StatusSetPaneText(qt40::kMessagePane, " ");
    COutcome outcome;
    {
      wxBusyCursor wait;
      outcome = m_MU50.ReadInfo();
    }
    m_bDeviceInfoValid = outcome.Ok() ? 1 : 0;
  }
  StatusSetPaneText(qt40::kProgressPane, " ");
  StatusSetPaneTextId(qt40::kMessagePane, IDS_IDLE_MESSAGE);
  RefreshViews();
}
