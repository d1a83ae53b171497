#include "project/DownloadCommand.h"

#include "platform/FrontEnd.h"
#include "project/MU50.h"
#include "resources/QT40Ids.h"

int CDownloadCommand::Run() {
  int status = m_mu50.ReadInfo();
  OnIdentityRead(status);
  if (status != PROC_OK) return status;
  status = RunDownload();
  // The device's identity after the download; its own failure is told by
  // the read and changes nothing of the outcome.
  m_mu50.ReadInfo();
  OnIdentityReread();
  if (status != PROC_OK) return status;
  StatusSetPaneText(qt40::kMessagePane, " ");
  StatusSetPaneText(qt40::kProgressPane, " ");
  ShowSuccess(IDS_DOWNLOAD_OK);
  return PROC_OK;
}

int CDownloadCommand::RunDownload() { return m_mu50.Download(); }

void CDownloadCommand::ShowSuccess(unsigned stringId) {
  qt40::MessageBoxId(stringId, qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
}
