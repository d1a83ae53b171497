/*
 * Builds the lists behind the port choice. ListComPorts reads COM1..COM8 through the port map and
 * checks that each device exists. ListSerialPorts asks libserialport for the machine's ports and
 * matches them to /dev/serial/by-id links. UnnamedSerialPorts and FreeComPort take those two lists
 * and find the ports no COM entry reaches and the COM number a new port can take. Paths are
 * compared after resolving links, so a by-id name and the device it points at count as the same
 * port.
 */
#include "drivers/link/PortList.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <libserialport.h>

#include "drivers/link/PortMap.h"

namespace qt40 {
namespace {

namespace fs = std::filesystem;

constexpr const char* kByIdFolder = "/dev/serial/by-id";

// The device a path finally stands for; the path itself when it resolves to nothing.
std::string Resolved(const std::string& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  return error ? path : real.string();
}

bool DeviceExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::exists(path, error);
}

}  // namespace

std::vector<CComPortState> ListComPorts() {
  std::vector<CComPortState> coms;
  for (uint32_t port = 0; port < kComPortCount; ++port) {
    CComPortState state;
    state.port = port;
    state.configured = !ConfiguredComPath(port).empty();
    // The index is within 0..7, where ComPortDevicePath always gives a path, /dev/ttyS<port> when
    // "Ports" has none, so value_or never yields the empty string.
    state.path = ComPortDevicePath(static_cast<int>(port)).value_or("");
    state.exists = DeviceExists(state.path);
    coms.push_back(state);
  }
  return coms;
}

std::vector<CSerialPortFound> ListSerialPorts() {
  std::vector<CSerialPortFound> found;
  sp_port** ports = nullptr;
  if (sp_list_ports(&ports) != SP_OK) return found;
  for (sp_port** port = ports; *port; ++port) {
    CSerialPortFound entry;
    if (const char* name = sp_get_port_name(*port)) entry.path = name;
    if (const char* text = sp_get_port_description(*port)) entry.description = text;
    if (!entry.path.empty()) found.push_back(entry);
  }
  sp_free_port_list(ports);

  std::error_code error;
  for (fs::directory_iterator it(kByIdFolder, error), end; !error && it != end; it.increment(error)) {
    const std::string device = Resolved(it->path().string());
    for (CSerialPortFound& entry : found)
      if (entry.byId.empty() && Resolved(entry.path) == device) entry.byId = it->path().string();
  }
  std::sort(found.begin(), found.end(),
            [](const CSerialPortFound& a, const CSerialPortFound& b) { return a.path < b.path; });
  return found;
}

std::vector<CSerialPortFound> UnnamedSerialPorts(const std::vector<CComPortState>& coms,
                                                 const std::vector<CSerialPortFound>& found) {
  std::set<std::string> named;
  for (const CComPortState& com : coms) {
    named.insert(com.path);
    named.insert(Resolved(com.path));
  }
  std::vector<CSerialPortFound> unnamed;
  for (const CSerialPortFound& entry : found) {
    // Example: COM1 mapped to a by-id link of /dev/ttyUSB0 names the found /dev/ttyUSB0 through
    // the resolved path stored in named.
    const bool isNamed = named.count(entry.path) || named.count(Resolved(entry.path)) ||
                         (!entry.byId.empty() && named.count(entry.byId));
    if (!isNamed) unnamed.push_back(entry);
  }
  return unnamed;
}

int FreeComPort(const std::vector<CComPortState>& coms) {
  for (const CComPortState& com : coms)
    if (!com.configured || !com.exists) return static_cast<int>(com.port);
  return -1;
}

}  // namespace qt40
