#pragma once
// Where a port leads. The drivers ask this registry for an opened line by
// the port's name; whoever serves ports of their own (the simulated device,
// later other kinds of line) registers as their provider at start. "COM1"
// .. "COM8" reach what the port map names, and any other name without a
// provider is opened as a serial device. Lines to a device server
// ("tcp://HOST:PORT") are served from the start. The numbers of the
// drivers' numbered entry points become names here too.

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
  std::vector<uint32_t> ports;     // numbers of the drivers' numbered entry points it serves
  // Names it serves, matched without regard to case; one that ends in "://"
  // serves every name that begins with it ("tcp://").
  std::vector<std::string> names;
  LineOpener open;
};

// A later registration for the same port or name replaces the earlier one.
void RegisterLineProvider(CLineProvider provider);
// Whether a registered provider serves name ("SIM", "tcp://...").
bool IsProvidedName(const std::string& name);

// The name a port number of the drivers' numbered entry points stands for:
// the first name of the provider that serves the number, else "COM<n+1>".
std::string PortNameOfNumber(uint32_t port);

// What a port name reaches: a provider's line, or a device (for "COM1" ..
// "COM8" the one the port map names); nullopt for nothing.
struct CPortTarget {
  bool provided = false;   // a registered provider serves it
  std::string devicePath;  // the device, or what the port map holds for a COM name
};
std::optional<CPortTarget> ResolvePortName(const std::string& name);

// Opens what a name reaches: its provider; for "COM1".."COM8" what the port
// map names (another COM number, "COM0" or "COM9" reach nothing); else the
// serial device of that path. 0, else an errno (ENODEV for a name that
// reaches nothing).
int OpenNamedLine(const std::string& name, const CLineSettings& settings, std::unique_ptr<CLine>& line);

}  // namespace qt40
