#pragma once
// The commands of qt40. Each returns its exit status (cli/ExitStatus.h); what
// goes wrong is told on standard error in the texts the message boxes show.

#include <string>

#include "cli/LinkOptions.h"

namespace qt40::cli {

class CTerminalFrontEnd;

struct CUploadOptions {
  std::string strFile;
  bool bForce = false;
  std::string strPasswordFile;
  bool bSamePasswordOnly = false;
};

struct CDownloadOptions {
  std::string strFile;
  bool bTransmitAddress = false;
  bool bVerify = false;          // read the engineering back and compare it
  std::string strPasswordFile;   // for the read back of a device the project does not unlock
};

struct CVerifyOptions {
  std::string strFile;
  bool bTransmitAddress = false;  // compare address and speed too
  std::string strPasswordFile;
  bool bRevealPassword = false;
};

struct CShowOptions {
  std::string strFile;
  bool bJson = false;
  bool bRevealPassword = false;
};

struct CDiffCommandOptions {
  std::string strFileA;
  std::string strFileB;
  bool bRevealPassword = false;
};

struct CPortsOptions {
  bool bJson = false;
};

int RunInfoCommand(const CLinkOptions& link, CTerminalFrontEnd& frontEnd);
int RunUploadCommand(const CLinkOptions& link, const CUploadOptions& options, CTerminalFrontEnd& frontEnd);
int RunDownloadCommand(const CLinkOptions& link, const CDownloadOptions& options,
                       CTerminalFrontEnd& frontEnd);
// Whether the device holds the project: exit 0 it does, 1 it differs.
int RunVerifyCommand(const CLinkOptions& link, const CVerifyOptions& options, CTerminalFrontEnd& frontEnd);
int RunShowCommand(const CShowOptions& options, CTerminalFrontEnd& frontEnd);
int RunDiffCommand(const CDiffCommandOptions& options, CTerminalFrontEnd& frontEnd);
// COM1..COM8 with their devices, then the serial ports no COM number reaches.
int RunPortsCommand(const CPortsOptions& options, CTerminalFrontEnd& frontEnd);

}  // namespace qt40::cli
