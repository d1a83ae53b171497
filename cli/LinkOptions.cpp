#include "cli/LinkOptions.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <climits>

#include "app/core/AppSettings.h"
#include "app/core/Language.h"
#include "cli/CliRuntime.h"
#include "cli/ExitStatus.h"
#include "cli/TerminalFrontEnd.h"
#include "comm/Communication.h"
#include "drivers/link/LineProviders.h"
#include "drivers/link/PortMap.h"
#include "drivers/link/Rs485Settings.h"
#include "drivers/link/SerialPort.h"
#include "drivers/link/TcpLine.h"
#include "platform/SettingsStore.h"

namespace qt40::cli {
namespace {

using comm::CCommunication;

constexpr int kComPortCount = 8;
constexpr const char* kPortsSection = "Ports";

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string ComName(int port) { return "COM" + std::to_string(port + 1); }

// A port that the settings keep as the path of a COM entry: neither a COM
// name nor another entry of the port list.
bool KeptAsPath(const std::string& port) { return !ComIndexOfName(port) && PortListIndexOfName(port) < 0; }

// Held from the choice of the port to the end of the run.
CLineReservation& LineReservation() {
  static CLineReservation reservation;
  return reservation;
}

}  // namespace

void AddLinkOptions(CLI::App& command, CLinkOptions& options) {
  command.add_option("--port", options.strPort,
                     "COM1 ... COM8, SIM (the built-in simulated device), a device path such as "
                     "/dev/ttyUSB0 or a line server's address tcp://HOST:PORT; default: the port the "
                     "desktop program stored");
  command.add_option("--protocol", options.strProtocol, "iso1745 or modbus; default: the stored protocol")
      ->check(CLI::IsMember({"iso1745", "modbus"}, CLI::ignore_case));
  command.add_option("--baud", options.nBaud, "2400, 4800, 9600 or 19200; default: the stored speed")
      ->check(CLI::IsMember({2400, 4800, 9600, 19200}));
  command.add_option("--address", options.nAddress, "device address 0 to 99; default: the stored address")
      ->check(CLI::Range(0, 99));
  command.add_option("--timeout", options.nTimeoutMs, "answer time-out in ms (default 2000)")
      ->check(CLI::Range(10, 10000));
  AddRs485Options(command, options.strRs485, options.strRs485Delays);
  command.add_flag("-q,--quiet", options.bQuiet, "no success message and no progress: only what went wrong");
  command.add_flag("--save-settings", options.bSaveSettings,
                   "keep port, protocol, speed and address as the defaults of this tool and the "
                   "desktop program (a device path becomes the path of its COM port); --rs485 and "
                   "--rs485-delays become that COM port's setting");
  command.add_flag("--trace", options.bTrace,
                   "print every frame sent and received, with a time stamp, on standard error");
  command.add_flag("--yes", options.bYes, "answer Yes to questions (default: No)");
}

void AddRs485Options(CLI::App& command, std::string& mode, std::string& delays) {
  // A flag with an optional =MODE, so that a bare --rs485 never takes the
  // project file after it; bare, the parser gives it the value "true".
  CLI::Option* rs485 = command.add_flag("--rs485", mode,
                                        "[=rts-on-send|rts-after-send] drive the serial line as RS-485: the "
                                        "driver raises RTS while sending (the default) or after; default: the "
                                        "port's setting in [Ports]");
  command
      .add_option("--rs485-delays", delays,
                  "with --rs485: RTS set BEFORE ms before sending and kept AFTER ms after, each 0 to 100 "
                  "(default 0,0)")
      ->type_name("BEFORE,AFTER")
      ->needs(rs485);
}

namespace {

// --rs485 for the serial device the port reaches; a usage error for a line
// that is no serial device.
int ApplyRs485Options(const CLinkOptions& options, const std::string& port, std::string& error) {
  if (options.strRs485.empty()) return 0;
  CRs485Settings rs485;
  rs485.enabled = true;
  if (options.strRs485 != "true" && !ParseRs485Mode(options.strRs485, rs485.rtsOnSend)) {
    error = "qt40: --rs485=" + options.strRs485 + ": give rts-on-send or rts-after-send.";
    return kExitUsage;
  }
  if (!options.strRs485Delays.empty() &&
      !ParseRs485Delays(options.strRs485Delays, rs485.delayBeforeMs, rs485.delayAfterMs, error)) {
    error = "qt40: " + error + ".";
    return kExitUsage;
  }
  if (std::optional<CPortTarget> target = ResolvePortName(port); target && target->provided) {
    error = "qt40: --rs485 is for a serial line; " + port + " is not one.";
    return kExitUsage;
  }
  SetRs485Override(rs485);
  return 0;
}

}  // namespace

bool ParsePortText(const std::string& text, std::string& port) {
  // A line server's address that is no address at all is the user's slip,
  // not a port that is missing.
  if (std::string host, service; IsTcpLineName(text)) {
    if (!ParseTcpLineName(text, host, service)) return false;
    port = text;
    return true;
  }
  if (IsProvidedName(text)) {
    port = text;
    return true;
  }
  std::string lower = Lower(text);
  if (lower.size() == 4 && lower.compare(0, 3, "com") == 0 && lower[3] >= '1' && lower[3] <= '8') {
    port = ComName(lower[3] - '1');
    return true;
  }
  if (text.find('/') != std::string::npos) {
    port = text;
    return true;
  }
  return false;
}

std::string UsedPortName(const std::string& portOption, const CCommunication& communication) {
  return portOption.empty() ? communication.Port : portOption;
}

std::string StoredComPortPath(int port) {
  std::string path = SettingsStore().GetProfileString(kPortsSection, ComName(port));
  size_t begin = path.find_first_not_of(" \t");
  size_t end = path.find_last_not_of(" \t");
  return begin == std::string::npos ? std::string() : path.substr(begin, end - begin + 1);
}

std::string ComPortPath(int port) {
  std::string path = StoredComPortPath(port);
  return path.empty() ? "/dev/ttyS" + std::to_string(port) : path;
}

std::optional<int> ComEntryForDevicePath(const std::string& path) {
  for (int port = 0; port < kComPortCount; ++port)
    if (ComPortPath(port) == path) return port;
  for (int port = 0; port < kComPortCount; ++port)
    if (StoredComPortPath(port).empty()) return port;
  return std::nullopt;
}

int ApplyLinkOptions(const CLinkOptions& options, CCommunication& communication, std::string& error) {
  CSettingsStore& store = SettingsStore();
  bool portStored = store.GetProfileInt(kSettingsSection, "ComPort", INT_MIN) != INT_MIN;
  ReadCommunicationSettings(communication);
  // A transfer never goes to a device the user did not choose: the built-in
  // simulated device answers like a real one and would report success.
  if (!portStored && options.strPort.empty()) {
    error = "qt40: no port given and none stored: name one with --port (COM1 ... COM8, a device path "
            "such as /dev/ttyUSB0, a line server's address tcp://HOST:PORT, or SIM for the built-in "
            "simulated device).";
    return kExitUsage;
  }

  if (!options.strPort.empty() && !ParsePortText(options.strPort, communication.Port)) {
    error = "qt40: unknown port \"" + options.strPort + "\": use COM1 ... COM8, SIM, a device path or "
            "tcp://HOST:PORT (PORT 1 to 65535, an IPv6 HOST in brackets).";
    return kExitUsage;
  }
  if (int exit = ApplyRs485Options(options, communication.Port, error); exit != 0) return exit;
  // The command opens the line once per procedure; between them no other
  // program may take it. A line that cannot be had is told by the first open.
  if (std::optional<CPortTarget> target = ResolvePortName(communication.Port); target && !target->provided)
    (void)LineReservation().Reserve(target->devicePath);

  if (!options.strProtocol.empty()) communication.ComType = Lower(options.strProtocol) == "modbus" ? 1 : 0;
  if (options.nBaud != 0) communication.Baudrate = static_cast<int16_t>(options.nBaud);
  if (options.nAddress >= 0) communication.Address = static_cast<int16_t>(options.nAddress);
  if (options.nTimeoutMs > 0) communication.TimeOut = static_cast<int16_t>(options.nTimeoutMs);
  communication.DataBits = communication.ComType != 0 ? 8 : 7;
  if (communication.ComType != 0 && communication.Address == 0) {
    error = "qt40: with Modbus the device address runs from 1 to 99 (0 is the broadcast, which no "
            "device answers): give --address.";
    return kExitUsage;
  }

  // A COM entry the user has given another device keeps it.
  if (options.bSaveSettings && KeptAsPath(communication.Port) && !ComEntryForDevicePath(communication.Port)) {
    error = "qt40: settings not saved: COM1 ... COM8 all name other devices in the settings; give "
            "one of them with --port, or change its path in section [Ports].";
    return kExitUsage;
  }
  return 0;
}

int SaveLinkSettings(const CLinkOptions& options, const CCommunication& communication, int16_t downloadAddress,
                     int exitStatus, CTerminalFrontEnd& frontEnd) {
  // A port that could not be opened is not kept as the default.
  if (!options.bSaveSettings || exitStatus == kExitPort || exitStatus == kExitUsage) return exitStatus;
  CSettingsStore& store = SettingsStore();
  // The settings keep a COM entry: a device path becomes the path of one.
  int comEntry = PortListIndexOfName(communication.Port);
  bool newPath = false;
  if (KeptAsPath(communication.Port)) {
    comEntry = ComEntryForDevicePath(communication.Port).value_or(0);
    newPath = ComPortPath(comEntry) != communication.Port;
    if (newPath) store.SetProfileString(kPortsSection, ComName(comEntry), communication.Port);
  }
  // The COM entry keeps the RS-485 mode the run used: the one given, or, for
  // a device that just took the entry, none (a mode set for the entry's
  // former device would otherwise drive the new one).
  if (comEntry >= 0 && comEntry < kComPortCount) {
    const std::string key = ComRs485Key(comEntry);
    if (std::optional<CRs485Settings> given = Rs485Override(); given && !options.strRs485.empty())
      store.SetProfileString(kPortsSection, key, Rs485Value(*given));
    else if (newPath && ParseRs485Value(store.GetProfileString(kPortsSection, key)) != CRs485Settings())
      store.SetProfileString(kPortsSection, key, Rs485Value(CRs485Settings()));
  }
  SetExitSettings(comEntry, communication, downloadAddress, CliLanguage().GetLanguage());
  if (store.Flush()) return exitStatus;
  frontEnd.WriteLine("qt40: settings not saved:");
  frontEnd.WriteLine(FileErrorText(FileErrorStringId(store.LastFlushCause()), store.FilePath()));
  return exitStatus == kExitOk ? kExitFile : exitStatus;
}

}  // namespace qt40::cli
