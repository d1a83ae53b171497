// The three device commands of the document: each asks for the
// communication parameters first, then runs its procedure under the wait
// cursor and shows the outcome in the flags, the info view and the status bar.

#include <wx/utils.h>

#include "comm/gui/OptionCom.h"
#include "document/QT40Doc.h"
#include "platform/FrontEnd.h"
#include "platform/ResourceSource.h"

namespace {

constexpr unsigned kIdsDownloadTitle = 62331;
constexpr unsigned kIdsUploadTitle = 62348;
constexpr unsigned kIdsInfoTitle = 62354;
constexpr unsigned kIdsDownloaded = 62352;
constexpr unsigned kIdsUploaded = 62353;
constexpr unsigned kIdsReady = 57345;
constexpr uint16_t kUploadIcon = 138;
constexpr uint16_t kDownloadIcon = 139;
constexpr uint16_t kInfoIcon = 140;

// Asks for the parameters; true when the user pressed OK.
bool AskParameters(wxWindow* parent, unsigned titleId, uint16_t iconId, int showDownloadAddress) {
  COptionCom dialog(parent);
  dialog.Title = qt40::LoadResString(titleId);
  dialog.IconId = iconId;
  dialog.ShowDownloadAddress = showDownloadAddress;
  return dialog.DoModal() == qt40::IDOK;
}

void ClearStatus() {
  StatusSetPaneText(qt40::kMessagePane, " ");
  StatusSetPaneText(qt40::kProgressPane, " ");
}

}  // namespace

void CQT40Doc::OnProjectDownload() {
  if (AskParameters(Window(), kIdsDownloadTitle, kDownloadIcon, 1)) {
    StatusSetPaneText(qt40::kMessagePane, " ");
    // The device column shows what the download works against.
    m_MU50.ReadInfo();
    m_bDeviceInfoValid = 1;
    RefreshViews();
    int status = 0;
    {
      wxBusyCursor wait;
      status = m_MU50.Download();
    }
    // The device's identity after the download.
    m_MU50.ReadInfo();
    m_bDeviceInfoValid = 1;
    if (status == 0) {
      ClearStatus();
      qt40::MessageBoxId(kIdsDownloaded, qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
    }
  }
  RefreshViews();
  StatusSetPaneTextId(qt40::kMessagePane, kIdsReady);
}

void CQT40Doc::OnProjectUpload() {
  if (AskParameters(Window(), kIdsUploadTitle, kUploadIcon, 0)) {
    StatusSetPaneText(qt40::kMessagePane, " ");
    if (m_MU50.ReadInfo() == 0) {
      m_bDeviceInfoValid = 1;
      RefreshViews();
      int status = 0;
      {
        wxBusyCursor wait;
        status = m_MU50.Upload();
      }
      if (status == 0) {
        // The uploaded engineering becomes the document's project; the
        // document stays bound to its file, so Save overwrites that file.
        m_MU50.m_fileProject.CopyFrom(m_MU50.m_deviceProject);
        Modify(true);
        m_bProjectValid = 1;
        ClearStatus();
        qt40::MessageBoxId(kIdsUploaded, qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
      }
    }
  }
  RefreshViews();
  StatusSetPaneTextId(qt40::kMessagePane, kIdsReady);
}

void CQT40Doc::OnDeviceInfo() {
  if (AskParameters(Window(), kIdsInfoTitle, kInfoIcon, 0)) {
    StatusSetPaneText(qt40::kMessagePane, " ");
    int status = 0;
    {
      wxBusyCursor wait;
      status = m_MU50.ReadInfo();
    }
    m_bDeviceInfoValid = status == 0 ? 1 : 0;
  }
  StatusSetPaneText(qt40::kProgressPane, " ");
  StatusSetPaneTextId(qt40::kMessagePane, kIdsReady);
  RefreshViews();
}
