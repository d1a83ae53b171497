#pragma once
// The download command as every front end runs it: the device's identity,
// the download against it, the identity again, the status bar cleared and
// the success message. Without an identity nothing is written: the
// compatibility and password checks would judge a device of zeros. A front
// end adds its own steps (views, wait cursor, exit statuses) through the
// hooks.

#include "project/ProcedureStatus.h"

namespace qt40::project {

class CMU50;

class CDownloadCommand {
public:
  explicit CDownloadCommand(CMU50& mu50) : m_mu50(mu50) {}
  virtual ~CDownloadCommand() = default;

  // Success, or the outcome of the identity read or the download that failed
  // (each has shown its own messages; the status bar is left as it ended).
  // transmitAddress: the download writes the device's address and speed too.
  COutcome Run(bool transmitAddress);

protected:
  // The first identity read ended with status; the download follows only
  // when it succeeded.
  virtual void OnIdentityRead(const COutcome& /*outcome*/) {}
  // Runs the download itself.
  virtual COutcome RunDownload(bool transmitAddress);
  // The identity was read again after the download, whatever its outcome
  // (a stopped one included); outcome: that of the read.
  virtual void OnIdentityReread(const COutcome& /*outcome*/) {}
  // Shows the success message of the given string id.
  virtual void ShowSuccess(unsigned stringId);

  CMU50& m_mu50;
};

}  // namespace qt40::project
