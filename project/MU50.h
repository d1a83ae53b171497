#pragma once
// The device record of the document: the project of the file and the project
// last read from the device, with the procedures that talk to the device over
// its channel.

#include "project/MU50Project.h"
#include "project/ProcedureStatus.h"

class CArchive;
class CCommunication;

class CMU50 {
public:
  CMU50Project m_fileProject;
  CMU50Project m_deviceProject;

  // The file project only.
  void Serialize(CArchive& ar);
  void ClearFileProject() { m_fileProject.Clear(); }

  // Identity of the device into m_deviceProject. PROC_OK or the failing
  // channel status.
  int ReadInfo();
  // The request sequence of ReadInfo on an open channel.
  int ReadIdentity();
  // Whole engineering of the device into m_deviceProject. PROC_OK,
  // PROC_LOGIN_CANCELLED, PROC_PASSWORDS_BLOCKED or a channel status.
  int Upload();
  // m_fileProject into the device. PROC_OK, PROC_REFUSED or a channel status.
  int Download();
  // Whether the file project fits the device, by the current resource
  // module's "OpVerCmp" table.
  bool IsCompatible() const;

  // The channel the procedures talk over: the program's one, unless a caller
  // that serves several lines at once gives each line its own.
  void SetChannel(CCommunication& channel) { m_pChannel = &channel; }
  CCommunication& Channel() const;

private:
  CCommunication* m_pChannel = nullptr;  // the program's one
  // The steps of Upload on the open channel, in this order. Each returns
  // PROC_OK or the status Upload ends with; Upload closes the channel.
  int UploadLogin();
  int UploadStructure(int highest);
  int UploadParameters(int highest);
  int UploadSystemCodes();
};
