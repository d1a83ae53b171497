#pragma once
// The check that a device holds a project: its engineering read into memory
// by the upload (same requests, statuses and messages; nothing saved) and
// compared with the project by the rules of fleet/VerifyCompare.h.

#include <string>
#include "cli/CoreNames.h"

namespace qt40::comm {
class CCommunication;
}
namespace qt40::project {
class CMU50Project;
}

namespace qt40::cli {

class CTerminalFrontEnd;

struct CVerifyRun {
  std::string strFileName;      // how the project is named in the output
  std::string strFileArgument;  // the project as named on the command line ("-" for standard input)
  std::string strDeviceName;    // how the device is named in the output
  std::string strPasswordFile;  // --password-file
  bool bTransmitAddress = false;
  bool bRevealPassword = false;
  bool bJson = false;           // one document on standard output instead of the differences as text
  std::string strPortName;      // the port as the document names it
};

// A run with the project and the device named as the output shows them:
// the file as given ("-" for standard input), the device as "device at PORT,
// address N" on the channel. portOption: --port, empty for the
// stored port. The caller sets the options.
CVerifyRun NamedVerifyRun(const std::string& portOption, const std::string& file,
                          const CCommunication& channel);

// On the channel as the link options set it. kExitOk when the device holds
// the project, kExitDifferent (the differences on standard output, as text
// or in the document), or the
// exit status of the upload that failed. A device that refuses the
// project's own password does not hold it: kExitDifferent.
// readBack, when given, gets the engineering the device gave.
int VerifyDevice(const CMU50Project& file, const CVerifyRun& run, CCommunication& channel,
                 CTerminalFrontEnd& frontEnd, CMU50Project* readBack = nullptr);

}  // namespace qt40::cli
