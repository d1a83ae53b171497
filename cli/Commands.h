#pragma once
// The commands of qt40. Each returns its exit status (cli/ExitStatus.h); what
// goes wrong is told on standard error in the texts the message boxes show.

#include <string>
#include <vector>

#include "cli/LinkOptions.h"
#include "cli/CoreNames.h"

namespace qt40::fleet {
struct CScanSettings;
}

namespace qt40::cli {

class CTerminalFrontEnd;

// What every command that keeps or reads versions shares.
struct CArchiveOptions {
  std::string strFolder;       // empty: none (backup, download) or the default (history, show)
  bool bStripPasswords = false;
  std::string strPush;         // the git remote each commit is pushed to; empty: none
};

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
  bool bJson = false;            // --verify: the comparison as a document
  std::string strPasswordFile;   // for the read back of a device the project does not unlock
  CArchiveOptions archive;       // the read-back kept as a version in this archive
};

struct CVerifyOptions {
  std::string strFile;
  std::string strArchive;  // where an archive: FILE is read; empty: the default archive
  bool bTransmitAddress = false;  // compare address and speed too
  std::string strPasswordFile;
  bool bRevealPassword = false;
  bool bJson = false;
};

struct CShowOptions {
  std::string strFile;
  std::string strArchive;
  bool bJson = false;
  bool bRevealPassword = false;
};

struct CDiffCommandOptions {
  std::string strFileA;
  std::string strFileB;
  bool bRevealPassword = false;
  bool bJson = false;
};

struct CInfoOptions {
  bool bJson = false;
};

struct CPortsOptions {
  bool bJson = false;
};

// What scan and backup share: the line, and how its devices are looked for.
struct CScanOptions {
  std::string strPort;
  std::string strProtocol;   // iso1745, modbus or both; empty: the stored protocol
  std::string strBaud;       // "9600,19200"; empty: the stored speed
  std::string strAddresses;  // "1-20,31"; empty: every address of the protocol
  int nTimeoutMs = 100;
  int nGapMs = 0;
  std::string strRs485;        // as CLinkOptions
  std::string strRs485Delays;
  bool bTrace = false;
  bool bQuiet = false;       // no progress
  bool bJson = false;        // scan: one document at the end instead of a line per device
};

int RunInfoCommand(const CLinkOptions& link, const CInfoOptions& options, CTerminalFrontEnd& frontEnd);
int RunUploadCommand(const CLinkOptions& link, const CUploadOptions& options, CTerminalFrontEnd& frontEnd);
int RunDownloadCommand(const CLinkOptions& link, const CDownloadOptions& options,
                       CTerminalFrontEnd& frontEnd);
// Whether the device holds the project: exit 0 it does, 1 it differs.
int RunVerifyCommand(const CLinkOptions& link, const CVerifyOptions& options, CTerminalFrontEnd& frontEnd);
int RunShowCommand(const CShowOptions& options, CTerminalFrontEnd& frontEnd);
int RunDiffCommand(const CDiffCommandOptions& options, CTerminalFrontEnd& frontEnd);
// COM1..COM8 with their devices, then the serial ports no COM number reaches.
int RunPortsCommand(const CPortsOptions& options, CTerminalFrontEnd& frontEnd);
// Probes every address and prints one line per device that answers (or,
// with --json, one document of them all); 0 when one did,
// kExitCommunication when none did.
int RunScanCommand(const CScanOptions& options, CTerminalFrontEnd& frontEnd);

// The one line of a password file, without its line end (empty for an
// empty file); kExitOk or kExitFile (told).
int ReadPasswordLine(const std::string& path, std::string& password, CTerminalFrontEnd& frontEnd);

// Scans each line, then uploads every device found into a project file of
// its own in the folder and writes a summary of the run beside them.
struct CBackupOptions {
  std::vector<std::string> ports;
  CScanOptions scan;  // its strPort unused
  std::string strPasswordFile;
  std::string strFolder;
  CArchiveOptions archive;
  std::string strOnChange;
  std::string strLinesFile;  // more lines, each with its own settings (cli/LinesFile.h)
};
int RunBackupCommand(const CBackupOptions& options, CTerminalFrontEnd& frontEnd);

// The versions of the archive, newest first, or the differences between two.
struct CHistoryOptions {
  std::string strArchive;
  std::string strPort;
  int nAddress = -1;
  std::vector<std::string> diff;  // REV [REV2]
  bool bJson = false;
};
int RunHistoryCommand(const CHistoryOptions& options, CTerminalFrontEnd& frontEnd);

// Sets the channel to options.strPort (or the stored port) and fills the
// scan's settings from the options; kExitOk or the usage error (told).
int PrepareScan(const CScanOptions& options, CCommunication& channel, CScanSettings& settings,
                CTerminalFrontEnd& frontEnd);

}  // namespace qt40::cli
