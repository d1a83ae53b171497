#pragma once
// The options every device command shares: port, protocol, speed, address,
// whether to keep them, the frame trace and the answer to questions.

#include <cstdint>
#include <optional>
#include <string>
#include "cli/CoreNames.h"

namespace CLI {
class App;
}
namespace qt40::comm {
class CCommunication;
}

namespace qt40::cli {

struct CLinkOptions {
  std::string strPort;      // empty: the stored port (a usage error when none is stored)
  std::string strProtocol;  // empty: the stored protocol
  int nBaud = 0;            // 0: the stored speed
  int nAddress = -1;        // -1: the stored address
  int nTimeoutMs = 0;       // 0: the channel's own (2000 ms)
  std::string strRs485;        // empty: the port's own setting; else the RS-485 mode
  std::string strRs485Delays;  // "BEFORE,AFTER" in ms, with strRs485
  bool bQuiet = false;      // no success message, no progress
  bool bSaveSettings = false;
  bool bTrace = false;
  bool bYes = false;
};

void AddLinkOptions(CLI::App& command, CLinkOptions& options);
// --rs485[=MODE] and --rs485-delays BEFORE,AFTER into mode and delays.
void AddRs485Options(CLI::App& command, std::string& mode, std::string& delays);

// The port --port names, as the channel carries it: "COM1".."COM8" (any
// case, given back as "COMn"), a name a port provider serves ("SIM",
// "tcp://HOST:PORT", kept as given) or a device path (it contains a '/').
// false for anything else.
bool ParsePortText(const std::string& text, std::string& port);

// The COM entry under which --save-settings keeps a device path: the one
// already mapped to it, else the first whose path the user has not set (one
// given to another device is never taken over); nullopt when there is none.
std::optional<int> ComEntryForDevicePath(const std::string& path);
// The port a command used, as its output names it: --port as given, else
// the stored port the channel was set to.
std::string UsedPortName(const std::string& portOption, const comm::CCommunication& communication);
// The device path of COM1..COM8 (port 0..7): section "Ports" of the settings
// store, else /dev/ttyS<n>.
std::string ComPortPath(int port);
// The path section "Ports" holds for COM1..COM8, empty when none is set.
std::string StoredComPortPath(int port);

// Fills the channel's settings from the store, then from the options;
// DataBits follows the protocol. 0, or kExitUsage with the reason in error
// (also when no port is given and none is stored, or --save-settings could
// not keep the device path).
int ApplyLinkOptions(const CLinkOptions& options, comm::CCommunication& communication, std::string& error);

class CTerminalFrontEnd;
// With --save-settings, once the command has used the line: writes the
// channel's settings (and a new device path) to the store in one write,
// unless the port could not be opened (exitStatus kExitPort). Returns
// exitStatus, or kExitFile after a failed write of an otherwise successful
// command (the reason is told).
// downloadAddress: the download's "transmit address and speed" choice.
int SaveLinkSettings(const CLinkOptions& options, const comm::CCommunication& communication,
                     int16_t downloadAddress, int exitStatus, CTerminalFrontEnd& frontEnd);

}  // namespace qt40::cli
