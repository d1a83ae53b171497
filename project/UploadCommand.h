#pragma once
// The upload command as every front end runs it: the device's identity, its
// engineering, the engineering taken over as the file project, the status bar
// cleared and the success message. A front end adds its own steps (views,
// wait cursor, saving) through the hooks.

#include "project/ProcedureStatus.h"

namespace qt40::project {

class CMU50;

class CUploadCommand {
public:
  explicit CUploadCommand(CMU50& mu50) : m_mu50(mu50) {}
  virtual ~CUploadCommand() = default;

  // Success, or the outcome of the identity read or the upload that failed
  // (each has shown its own messages; the status bar is left as it ended).
  COutcome Run();

protected:
  // The identity was read; the engineering follows.
  virtual void OnIdentityRead() {}
  // Runs the upload itself.
  virtual COutcome RunUpload();
  // The engineering is now the file project; false leaves out the success
  // message.
  virtual bool OnProjectTaken() { return true; }
  // Both panes of the status bar were blanked.
  virtual void OnStatusCleared() {}
  // Shows the success message of the given string id.
  virtual void ShowSuccess(unsigned stringId);

  CMU50& m_mu50;
};

}  // namespace qt40::project
