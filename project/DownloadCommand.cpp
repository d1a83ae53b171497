#include "project/DownloadCommand.h"

#include "platform/FrontEnd.h"
#include "project/MU50.h"
#include "resources/QT40Ids.h"

namespace qt40::project {

COutcome CDownloadCommand::Run(bool transmitAddress) {
  COutcome outcome = m_mu50.ReadInfo();
  OnIdentityRead(outcome);
  if (!outcome.Ok()) return outcome;
  outcome = RunDownload(transmitAddress);
  // The device's identity after the download; its own failure is told by
  // the read and changes nothing of the outcome.
  m_mu50.ReadInfo();
  OnIdentityReread();
  if (!outcome.Ok()) return outcome;
  StatusSetPaneText(qt40::kMessagePane, " ");
  StatusSetPaneText(qt40::kProgressPane, " ");
  ShowSuccess(IDS_DOWNLOAD_OK);
  return {};
}

COutcome CDownloadCommand::RunDownload(bool transmitAddress) { return m_mu50.Download(transmitAddress); }

void CDownloadCommand::ShowSuccess(unsigned stringId) {
  qt40::MessageBoxId(stringId, qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
}

}  // namespace qt40::project
