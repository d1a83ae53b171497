/*
 * Runs the upload over one CMU50 with virtual hooks between the steps. The device project is
 * copied into m_fileProject only after both the identity read and the upload succeed, so a failed
 * step leaves the file project as it was.
 */
#include "project/UploadCommand.h"

#include "platform/FrontEnd.h"
#include "project/MU50.h"
#include "resources/QT40Ids.h"

namespace qt40::project {

COutcome CUploadCommand::Run() {
  COutcome outcome = m_mu50.ReadInfo();
  if (!outcome.Ok()) return outcome;
  OnIdentityRead();
  outcome = RunUpload();
  if (!outcome.Ok()) return outcome;
  m_mu50.m_fileProject.CopyFrom(m_mu50.m_deviceProject);
  const bool showSuccess = OnProjectTaken();
  StatusSetPaneText(qt40::kMessagePane, " ");
  StatusSetPaneText(qt40::kProgressPane, " ");
  OnStatusCleared();
  if (showSuccess) ShowSuccess(IDS_UPLOAD_OK);
  return {};
}

COutcome CUploadCommand::RunUpload() { return m_mu50.Upload(); }

void CUploadCommand::ShowSuccess(unsigned stringId) {
  qt40::MessageBoxId(stringId, qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
}

}  // namespace qt40::project
