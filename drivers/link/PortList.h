#pragma once
// What the port list offers besides the simulated device: COM1..COM8 with the
// device each stands for, and the serial ports of the machine that no COM
// number reaches yet. One place for the parameters dialog and qt40.

#include <cstdint>
#include <string>
#include <vector>

namespace qt40 {

inline constexpr uint32_t kComPortCount = 8;

struct CComPortState {
  uint32_t port = 0;        // 0..7 for COM1..COM8: the value ComPort stores
  std::string path;         // from section "Ports", else /dev/ttyS<port>
  bool configured = false;  // the path comes from section "Ports"
  bool exists = false;      // a device (or link to one) is there
};

struct CSerialPortFound {
  std::string path;         // the device, e.g. /dev/ttyUSB0
  std::string description;  // what the port reports of itself; may be empty
  std::string byId;         // its /dev/serial/by-id name, empty when none
  // The path a mapping stores: the by-id name, which survives re-plugging.
  const std::string& MapPath() const { return byId.empty() ? path : byId; }
};

// COM1..COM8 as the port map resolves them now.
std::vector<CComPortState> ListComPorts();

// The serial ports the system lists, sorted by path.
std::vector<CSerialPortFound> ListSerialPorts();

// The ports of found that no COM entry names: neither its path nor its
// by-id name, nor the device either resolves to.
std::vector<CSerialPortFound> UnnamedSerialPorts(const std::vector<CComPortState>& coms,
                                                 const std::vector<CSerialPortFound>& found);

// The COM number a newly chosen port takes: the first whose path is not set
// in "Ports" or whose device is missing; -1 when all are set and present.
int FreeComPort(const std::vector<CComPortState>& coms);

// A new mapping is kept by the settings store: "COM<port+1>=path" in section
// "Ports" of the program's settings file (see PortMap.h).

}  // namespace qt40
