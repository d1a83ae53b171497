#pragma once
// The options every device command shares: port, protocol, speed, address,
// whether to keep them, the frame trace and the answer to questions.

#include <cstdint>
#include <string>

namespace CLI {
class App;
}
class CCommunication;

namespace qt40::cli {

struct CLinkOptions {
  std::string strPort;      // empty: the stored port (a usage error when none is stored)
  std::string strProtocol;  // empty: the stored protocol
  int nBaud = 0;            // 0: the stored speed
  int nAddress = -1;        // -1: the stored address
  bool bSaveSettings = false;
  bool bTrace = false;
  bool bYes = false;
};

void AddLinkOptions(CLI::App& command, CLinkOptions& options);

// What --port names: a channel port number and, for a device path, the path.
struct CPortChoice {
  int16_t nPort = 0;
  std::string strPath;
};
// "COM1".."COM8" (any case), "SIM", or a device path (it contains a '/').
bool ParsePortText(const std::string& text, CPortChoice& choice);

// The port number under which a device path is reached: the COM port that is
// already mapped to it, else the first whose path the user has not set (one
// given to another device is never taken over), else COM1 for this run only.
int16_t PortForDevicePath(const std::string& path);
// The port a command used, as its output names it: --port as given, else
// "COM<n>" of the stored port the channel was set to.
std::string UsedPortName(const std::string& portOption, const CCommunication& communication);
// The device path of COM1..COM8 (port 0..7): section "Ports" of the settings
// store, else /dev/ttyS<n>.
std::string ComPortPath(int port);
// The path section "Ports" holds for COM1..COM8, empty when none is set.
std::string StoredComPortPath(int port);

// Fills the channel's settings from the store, then from the options;
// DataBits follows the protocol. 0, or kExitUsage with the reason in error
// (also when no port is given and none is stored, or --save-settings could
// not keep the device path).
int ApplyLinkOptions(const CLinkOptions& options, CCommunication& communication,
                     int16_t downloadAddress, std::string& error);

class CTerminalFrontEnd;
// With --save-settings, once the command has used the line: writes the
// channel's settings (and a new device path) to the store in one write,
// unless the port could not be opened (exitStatus kExitPort). Returns
// exitStatus, or kExitFile after a failed write of an otherwise successful
// command (the reason is told).
int SaveLinkSettings(const CLinkOptions& options, const CCommunication& communication, int exitStatus,
                     CTerminalFrontEnd& frontEnd);

}  // namespace qt40::cli
