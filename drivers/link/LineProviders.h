#pragma once
// Where a port leads. The drivers ask this registry for an opened line by
// port number; whoever serves ports of their own (the simulated device,
// later other kinds of line) registers as their provider at start. A port
// number without a provider reaches the device path of the port map, and a
// name without a provider is opened as a serial device. Lines to a device
// server ("tcp://HOST:PORT") are served from the start.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drivers/link/Line.h"

namespace qt40 {

// What the line will carry, so that a provider that serves the device itself
// answers in the right protocol.
enum class LineProtocol { Iso1745, Modbus };

struct CLineSettings {
  LineProtocol protocol = LineProtocol::Iso1745;
  int baud = 9600;
  int dataBits = 7;
  Parity parity = Parity::Even;
  int stopBits = 1;
};

// Opens the line a port or name reaches: 0 with line set, else an errno
// (recorded with NotePortOpenError when the user can act on it).
using LineOpener =
    std::function<int(const std::string& name, const CLineSettings& settings, std::unique_ptr<CLine>& line)>;

struct CLineProvider {
  std::vector<uint32_t> ports;     // channel port numbers it serves
  // Names it serves, matched without regard to case; one that ends in "://"
  // serves every name that begins with it ("tcp://").
  std::vector<std::string> names;
  LineOpener open;
};

// A later registration for the same port or name replaces the earlier one.
void RegisterLineProvider(CLineProvider provider);
bool HasPortProvider(uint32_t port);
// The first port number of the provider that serves name; nullopt for none.
std::optional<uint32_t> PortOfName(const std::string& name);

// What a port number reaches: a path handed over for it, else its provider,
// else its COM port's device; nullopt for nothing.
struct CPortTarget {
  bool provided = false;   // a registered provider serves the port
  std::string devicePath;  // the device otherwise
};
std::optional<CPortTarget> ResolvePort(uint32_t port);

// Opens what ResolvePort names.
// 0, else an errno (ENODEV for a port that reaches nothing).
int OpenPortLine(uint32_t port, const CLineSettings& settings, std::unique_ptr<CLine>& line);
// Opens what a name reaches: its provider, else the serial device of that path.
int OpenNamedLine(const std::string& name, const CLineSettings& settings, std::unique_ptr<CLine>& line);

}  // namespace qt40
