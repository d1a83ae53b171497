#pragma once
// The lines of a scheduled backup, read from an INI file instead of options:
// one section per line, its keys those of the options for one line:
//
//   [hall-2]
//   port=/dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0
//   protocol=iso1745          (iso1745, modbus or both)
//   baud=9600,19200
//   addresses=1-20
//   password-file=/etc/qt40/hall-2.pw
//   timeout=100
//   gap=0

#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"

namespace qt40::cli {

class CTerminalFrontEnd;

struct CLineOfFile {
  std::string section;
  CScanOptions scan;            // strPort set
  std::string strPasswordFile;  // empty: the run's --password-file
};

// Reads the file; each line starts from defaults (the command's options).
// kExitOk, kExitFile (cannot be read) or kExitUsage (a section without a
// port, a key or value that is none), told.
int ReadLinesFile(const std::string& path, const CScanOptions& defaults, std::vector<CLineOfFile>& lines,
                  CTerminalFrontEnd& frontEnd);

}  // namespace qt40::cli
