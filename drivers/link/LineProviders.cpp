#include "drivers/link/LineProviders.h"

#include <cctype>
#include <cerrno>
#include <mutex>

#include "drivers/link/NeverDestroyed.h"
#include "drivers/link/PortMap.h"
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

int OpenSerialDevice(const std::string& path, const CLineSettings& settings, std::unique_ptr<CLine>& line) {
  auto serial = std::make_unique<CSerialPort>();
  const int error = serial->Open(path, settings.baud, settings.dataBits, settings.parity, settings.stopBits);
  if (error == 0) line = std::move(serial);
  return error;
}

}  // namespace

void RegisterLineProvider(CLineProvider provider) {
  CRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  registry.providers.push_back(std::move(provider));
}

bool HasPortProvider(uint32_t port) {
  CRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  return FindByPort(registry, port) != nullptr;
}

std::optional<uint32_t> PortOfName(const std::string& name) {
  CRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const CLineProvider* provider = FindByName(registry, name);
  if (!provider || provider->ports.empty()) return std::nullopt;
  return provider->ports.front();
}

namespace {

// What a port reaches, in the one order both callers follow: a path the user
// handed over wins over a provider, a provider over the COM port's device.
// The opener is copied out, so it can run outside the lock.
struct CResolved {
  LineOpener open;
  std::string devicePath;
};

std::optional<CResolved> Resolve(uint32_t port) {
  if (std::optional<std::string> path = PortPathOverride(port)) return CResolved{{}, *path};
  {
    CRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    if (const CLineProvider* provider = FindByPort(registry, port)) return CResolved{provider->open, {}};
  }
  if (std::optional<std::string> path = ComPortDevicePath(port)) return CResolved{{}, *path};
  return std::nullopt;
}

}  // namespace

std::optional<CPortTarget> ResolvePort(uint32_t port) {
  std::optional<CResolved> resolved = Resolve(port);
  if (!resolved) return std::nullopt;
  return CPortTarget{static_cast<bool>(resolved->open), resolved->devicePath};
}

int OpenPortLine(uint32_t port, const CLineSettings& settings, std::unique_ptr<CLine>& line) {
  line.reset();
  std::optional<CResolved> resolved = Resolve(port);
  if (!resolved) return ENODEV;
  // The opener may take its time (start a served line).
  if (resolved->open) return resolved->open(std::to_string(port), settings, line);
  return OpenNamedLine(resolved->devicePath, settings, line);
}

int OpenNamedLine(const std::string& name, const CLineSettings& settings, std::unique_ptr<CLine>& line) {
  line.reset();
  LineOpener open;
  {
    CRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    if (const CLineProvider* provider = FindByName(registry, name)) open = provider->open;
  }
  if (open) return open(name, settings, line);
  return OpenSerialDevice(name, settings, line);
}

}  // namespace qt40
