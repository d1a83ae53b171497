#include "project/UploadCommand.h"

#include "platform/FrontEnd.h"
#include "project/MU50.h"
#include "resources/QT40Ids.h"

int CUploadCommand::Run() {
  int status = m_mu50.ReadInfo();
  if (status != PROC_OK) return status;
  OnIdentityRead();
  status = RunUpload();
  if (status != PROC_OK) return status;
  m_mu50.m_fileProject.CopyFrom(m_mu50.m_deviceProject);
  const bool showSuccess = OnProjectTaken();
  StatusSetPaneText(qt40::kMessagePane, " ");
  StatusSetPaneText(qt40::kProgressPane, " ");
  OnStatusCleared();
  if (showSuccess) ShowSuccess(IDS_UPLOAD_OK);
  return PROC_OK;
}

int CUploadCommand::RunUpload() { return m_mu50.Upload(); }

void CUploadCommand::ShowSuccess(unsigned stringId) {
  qt40::MessageBoxId(stringId, qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
}
