#include "project/DownloadCommand.h"

#include "comm/Communication.h"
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
  // the read and changes nothing of the outcome. A stopped download is read
  // too: the device keeps what was written, and the user must see what it is.
  if (outcome.Kind() == comm::EOutcome::Stopped) m_mu50.Channel().ClearStop();
  OnIdentityReread(m_mu50.ReadInfo());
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
