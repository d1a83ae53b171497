// mu50sim: a simulated MU50 device on a new pseudo-terminal, a serial device
// or a TCP port (as a serial device server offers a line), until it is
// stopped (SIGTERM, SIGINT).
#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <termios.h>
#include <unistd.h>

#include "drivers/link/Rs485Settings.h"
#include "drivers/link/SerialPort.h"
#include "project/MU50Project.h"
#include "project/ProjectFileIo.h"
#include "sim/PseudoTerminal.h"
#include "sim/SimDevice.h"
#include "sim/SimOptions.h"
#include "sim/StopSignal.h"
#include "sim/Iso1745Server.h"
#include "sim/ModbusServer.h"
#include "sim/TcpListener.h"

namespace {

mu50::CStopSignal g_stop;

void RequestStop(int) { g_stop.Raise(); }

// The engineering of a project file: its seven lists in file order, as a
// download would write them.
bool LoadEngineering(const std::string& path, mu50::CSimDevice& device, std::string& error) {
  qt40::project::CMU50Project project;
  int valid = 0;
  if (unsigned id = qt40::project::LoadProjectFile(path, project, valid); id != 0) {
    error = path + ": not a readable project file (message " + std::to_string(id) + ")";
    return false;
  }
  std::vector<std::string> texts;
  for (const auto* list : {&project.m_structure, &project.m_params85, &project.m_paramsB3,
                           &project.m_paramsIndexed, &project.m_params80, &project.m_paramsExtended,
                           &project.m_paramsSystem})
    texts.insert(texts.end(), list->begin(), list->end());
  device.LoadTexts(texts);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"mu50sim: a simulated MU50 device"};
  app.set_version_flag("--version", std::string("mu50sim ") + QT40_VERSION, "print the version and exit");
  bool pty = false;
  std::string devicePath;
  std::string tcpWhere;
  std::string protocol = "iso1745";
  std::string loadPath;
  auto* ptyOption = app.add_flag("--pty", pty, "serve on a new pseudo-terminal; its path is the first line of output");
  auto* deviceOption = app.add_option("--device", devicePath, "serve on this serial device")->excludes(ptyOption);
  app.add_option("--tcp", tcpWhere,
                 "serve on this TCP port, [HOST:]PORT (HOST 127.0.0.1 when left out, PORT 0: a free one); "
                 "its address tcp://HOST:PORT is the first line of output")
      ->excludes(ptyOption)
      ->excludes(deviceOption);
  std::string rs485Mode;
  std::string rs485Delays;
  // Bare, the flag has the value "true": rts-on-send.
  auto* rs485Option = app.add_flag("--rs485", rs485Mode,
                                   "[=rts-on-send|rts-after-send] with --device: drive it as RS-485, RTS "
                                   "raised while sending (the default) or after")
                          ->needs(deviceOption);
  app.add_option("--rs485-delays", rs485Delays,
                 "with --rs485: RTS set BEFORE ms before sending and kept AFTER ms after, each 0 to 100 "
                 "(default 0,0)")
      ->type_name("BEFORE,AFTER")
      ->needs(rs485Option);
  app.add_option("--protocol", protocol, "iso1745 or modbus")->check(CLI::IsMember({"iso1745", "modbus"}));
  app.add_option("--load", loadPath, "preload the engineering of a project file (.bdg)");
  std::string deviceList;
  auto* devicesOption = app.add_option(
      "--devices", deviceList,
      "several devices on the one line, e.g. 3,7:secret,12: each address with its own generated "
      "engineering (10 + address % 10 blocks unless --blocks is given), hardware number + address, "
      "23,0,1 = address and, after ':', its own password; other addresses stay silent");
  mu50::CSimOptionSet simOptions;
  simOptions.AddTo(app);
  devicesOption->excludes("--address");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version print and succeed; a usage error exits 2, as qt40's do.
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (!pty && devicePath.empty() && tcpWhere.empty()) {
    std::fprintf(stderr, "mu50sim: give --pty, --device PATH or --tcp [HOST:]PORT\n");
    return 2;
  }

  qt40::CRs485Settings rs485;
  rs485.enabled = !rs485Mode.empty();
  if (rs485.enabled && rs485Mode != "true" && !qt40::ParseRs485Mode(rs485Mode, rs485.rtsOnSend)) {
    std::fprintf(stderr, "mu50sim: --rs485=%s: give rts-on-send or rts-after-send\n", rs485Mode.c_str());
    return 2;
  }
  if (std::string error; !rs485Delays.empty() &&
                         !qt40::ParseRs485Delays(rs485Delays, rs485.delayBeforeMs, rs485.delayAfterMs, error)) {
    std::fprintf(stderr, "mu50sim: %s\n", error.c_str());
    return 2;
  }

  bool modbus = protocol == "modbus";
  mu50::CServeOptions options;
  // Alone on its line it answers every address, as the built-in device does
  // (Modbus has no address 0 to default to); --address makes it strict.
  options.anyAddress = true;
  // Like a real device it hears only a master at its own speed (--baud,
  // 9600 unless given), as far as its line shows what the master set.
  options.matchLine = true;
  std::string error;
  std::vector<mu50::CLineDevice> lineDevices;
  if (!deviceList.empty() && !mu50::ParseDeviceList(deviceList, modbus, lineDevices, error)) {
    std::fprintf(stderr, "mu50sim: %s\n", error.c_str());
    return 2;
  }
  if (lineDevices.empty()) lineDevices.push_back({});
  std::map<int, std::unique_ptr<mu50::CSimDevice>> devices;
  for (const mu50::CLineDevice& entry : lineDevices) {
    auto device = std::make_unique<mu50::CSimDevice>();
    const bool applied = deviceList.empty()
                             ? simOptions.Apply(*device, options, error)
                             : simOptions.ApplyForAddress(*device, options, entry.address, entry.password, error);
    if (!applied || (!loadPath.empty() && !LoadEngineering(loadPath, *device, error))) {
      std::fprintf(stderr, "mu50sim: %s\n", error.c_str());
      return 2;
    }
    devices[entry.address] = std::move(device);
  }
  mu50::CDeviceLookup lookup;
  if (deviceList.empty()) {
    lookup = mu50::SingleDevice(*devices.begin()->second, options);
  } else {
    options.anyAddress = false;
    lookup = [&devices](int address) -> mu50::CSimDevice* {
      auto found = devices.find(address);
      return found == devices.end() ? nullptr : found->second.get();
    };
  }

  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  mu50::CPseudoTerminal terminal;
  qt40::CSerialPort serial;
  int fd = -1;
  if (!tcpWhere.empty()) {
    mu50::CTcpListener listener;
    if (!listener.Listen(tcpWhere, error)) {
      std::fprintf(stderr, "mu50sim: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s\n", listener.Address().c_str());
    std::fflush(stdout);
    // One connection at a time, each served until the other side closes it.
    for (int connection; (connection = listener.Accept(g_stop)) >= 0; ::close(connection)) {
      if (modbus)
        mu50::ServeModbus(lookup, connection, options, g_stop);
      else
        mu50::ServeIso1745(lookup, connection, options, g_stop);
    }
    return 0;
  }
  if (pty) {
    if (!terminal.Create(error)) {
      std::fprintf(stderr, "mu50sim: %s\n", error.c_str());
      return 1;
    }
    fd = terminal.DeviceFd();
    std::printf("%s\n", terminal.Path().c_str());
    std::fflush(stdout);
  } else {
    // The line settings of the protocol: 7E1 for ISO 1745, 8E1 for Modbus.
    if (int failure = serial.Open(devicePath, options.baud, modbus ? 8 : 7, qt40::Parity::Even, 1, rs485)) {
      // The reason on a line of its own, as the programs that open lines tell it.
      const std::string reason = qt40::LastPortErrorText();
      std::fprintf(stderr, "mu50sim: %s: %s\n%s", devicePath.c_str(), std::strerror(failure),
                   reason.empty() ? "" : (reason + "\n").c_str());
      return 1;
    }
    fd = serial.Fd();
  }
  if (modbus)
    mu50::ServeModbus(lookup, fd, options, g_stop);
  else
    mu50::ServeIso1745(lookup, fd, options, g_stop);
  return 0;
}
