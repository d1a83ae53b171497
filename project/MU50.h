#pragma once
// The device record of the document: the project of the file and the project
// last read from the device, with the procedures that talk to the device over
// the channel it was made with.

#include "project/MU50Project.h"
#include "project/ProcedureStatus.h"

namespace qt40::comm {
class CCommunication;
}

namespace qt40::project {

class CArchive;

class CMU50 {
public:
  explicit CMU50(comm::CCommunication& channel) : m_rChannel(channel) {}
  CMU50(const CMU50&) = delete;
  CMU50& operator=(const CMU50&) = delete;

  CMU50Project m_fileProject;
  CMU50Project m_deviceProject;

  // The file project only.
  void Serialize(CArchive& ar);
  void ClearFileProject() { m_fileProject.Clear(); }

  // Identity of the device into m_deviceProject: success or the failing
  // channel outcome.
  COutcome ReadInfo();
  // The request sequence of ReadInfo on an open channel.
  COutcome ReadIdentity();
  // Whole engineering of the device into m_deviceProject: success, the
  // login's end (cancelled, wrong password, blocked) or a channel outcome.
  COutcome Upload();
  // m_fileProject into the device: success, incompatible, refused (the
  // password rule) or a channel outcome. transmitAddress: the device's
  // address and speed are written too.
  COutcome Download(bool transmitAddress);
  // Whether the file project fits the device, by the current resource
  // module's "OpVerCmp" table.
  bool IsCompatible() const;

  comm::CCommunication& Channel() const { return m_rChannel; }

private:
  comm::CCommunication& m_rChannel;
  // The steps of Upload on the open channel, in this order. Each returns
  // success or the outcome Upload ends with; Upload closes the channel.
  COutcome UploadLogin();
  COutcome UploadStructure(int highest);
  COutcome UploadParameters(int highest);
  COutcome UploadSystemCodes();
  // The steps of Download, in this order, on the open channel; each returns
  // success or the outcome Download ends with.
  COutcome DownloadLogin();
  COutcome DownloadStructure(short range, size_t& position);
  COutcome DownloadParameters(short range, size_t& position, bool transmitAddress);
  COutcome DownloadPasswordSettings();
};

}  // namespace qt40::project
