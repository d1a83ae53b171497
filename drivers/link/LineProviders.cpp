#include "drivers/link/LineProviders.h"

#include <cctype>
#include <cerrno>
#include <mutex>

#include "drivers/link/NeverDestroyed.h"
#include "drivers/link/PortMap.h"
#include "drivers/link/Rs485Settings.h"
#include "drivers/link/SerialPort.h"
#include "drivers/link/TcpLine.h"

namespace qt40 {
namespace {

struct CRegistry {
  CRegistry() { providers.push_back(TcpLineProvider()); }
  std::mutex mutex;
  std::vector<CLineProvider> providers;
};

CRegistry& Registry() { return NeverDestroyed<CRegistry>(); }

bool IsPrefixName(const std::string& served) {
  return served.size() > 3 && served.compare(served.size() - 3, 3, "://") == 0;
}

// Whether a provider's name serves name: the same name, or its beginning for
// a prefix name.
bool Serves(const std::string& served, const std::string& name) {
  if (IsPrefixName(served) ? name.size() < served.size() : served.size() != name.size()) return false;
  for (size_t i = 0; i < served.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(served[i])) != std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

const CLineProvider* FindByPort(const CRegistry& registry, uint32_t port) {
  for (auto it = registry.providers.rbegin(); it != registry.providers.rend(); ++it)
    for (uint32_t served : it->ports)
      if (served == port) return &*it;
  return nullptr;
}

const CLineProvider* FindByName(const CRegistry& registry, const std::string& name) {
  for (auto it = registry.providers.rbegin(); it != registry.providers.rend(); ++it)
    for (const std::string& served : it->names)
      if (Serves(served, name)) return &*it;
  return nullptr;
}

// The RS-485 setting of the serial device at path, opened as COM entry
// comIndex (else as whichever entry names it): the command line's, else the
// port map's. EINVAL, with the reason noted, for a value the map cannot mean.
int DeviceRs485(std::optional<int> comIndex, const std::string& path, CRs485Settings& rs485) {
  if (std::optional<CRs485Settings> forced = Rs485Override()) {
    rs485 = *forced;
    return 0;
  }
  if (!comIndex) comIndex = ComIndexOfDevicePath(path);
  if (!comIndex) return 0;
  const std::string value = ConfiguredComRs485(static_cast<uint32_t>(*comIndex));
  std::optional<CRs485Settings> stored = ParseRs485Value(value);
  if (!stored) {
    NotePortOpenText(ComRs485Key(*comIndex) + "=" + value + " in section [Ports] of " + PortMapFilePath() +
                     " is no RS-485 setting: give off, or rts-on-send or rts-after-send with the delays "
                     "before and after sending in ms, e.g. rts-on-send,0,0.");
    return EINVAL;
  }
  rs485 = *stored;
  return 0;
}

int OpenSerialDevice(const std::string& path, const CLineSettings& settings, std::unique_ptr<CLine>& line,
                     std::optional<int> comIndex = std::nullopt) {
  CRs485Settings rs485;
  if (int error = DeviceRs485(comIndex, path, rs485); error != 0) return error;
  auto serial = std::make_unique<CSerialPort>();
  const int error =
      serial->Open(path, settings.baud, settings.dataBits, settings.parity, settings.stopBits, rs485);
  if (error == 0) line = std::move(serial);
  return error;
}

}  // namespace

void RegisterLineProvider(CLineProvider provider) {
  CRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  registry.providers.push_back(std::move(provider));
}

bool IsProvidedName(const std::string& name) {
  CRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  return FindByName(registry, name) != nullptr;
}

std::string PortNameOfNumber(uint32_t port) {
  {
    CRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    if (const CLineProvider* provider = FindByPort(registry, port); provider && !provider->names.empty())
      return provider->names.front();
  }
  return ComPortName(port);
}

namespace {

// The opener of the provider that serves name, copied out so that it can
// run outside the lock (it may take its time to start a served line).
LineOpener ProviderOpener(const std::string& name) {
  CRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const CLineProvider* provider = FindByName(registry, name);
  return provider ? provider->open : LineOpener();
}

// A name that is no COM name: its provider, else the serial device of that
// path (the device of COM entry comIndex, when it is one).
int OpenDirectLine(const std::string& name, const CLineSettings& settings, std::unique_ptr<CLine>& line,
                   std::optional<int> comIndex) {
  if (LineOpener open = ProviderOpener(name)) return open(name, settings, line);
  return OpenSerialDevice(name, settings, line, comIndex);
}

}  // namespace

std::optional<CPortTarget> ResolvePortName(const std::string& name) {
  if (IsProvidedName(name)) return CPortTarget{true, {}};
  if (std::optional<int> index = ComIndexOfName(name)) {
    std::optional<std::string> path = ComPortDevicePath(*index);
    if (!path) return std::nullopt;
    return CPortTarget{IsProvidedName(*path), *path};
  }
  return CPortTarget{false, name};
}

int OpenNamedLine(const std::string& name, const CLineSettings& settings, std::unique_ptr<CLine>& line) {
  line.reset();
  if (LineOpener open = ProviderOpener(name)) return open(name, settings, line);
  if (std::optional<int> index = ComIndexOfName(name)) {
    // The port map's value is a device path or a line server, never another COM name.
    std::optional<std::string> path = ComPortDevicePath(*index);
    if (!path) return ENODEV;
    return OpenDirectLine(*path, settings, line, index);
  }
  return OpenSerialDevice(name, settings, line);
}

}  // namespace qt40
