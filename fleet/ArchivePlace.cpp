/*
 * Turns a port and an address into the device's place in the archive. The line part is the
 * /dev/serial/by-id name whose link resolves to the same device node as the port, or else the port
 * itself, and the address becomes a second folder. ByIdName feeds ArchiveLineName and ArchivePlace
 * builds on it; the path helpers only append fixed file names.
 */
#include "fleet/ArchivePlace.h"

#include <filesystem>
#include <optional>

#include "drivers/link/LineProviders.h"
#include "fleet/DeviceBackup.h"

namespace qt40::fleet {
namespace {

// The /dev/serial/by-id/ name of the device the port reaches, or empty.
std::string ByIdName(const std::string& port) {
  const std::optional<CPortTarget> target = ResolvePortName(port);
  // Targets marked provided, or with no device path, get no by-id name, so the port names the
  // line.
  if (!target || target->provided || target->devicePath.empty()) return {};
  std::error_code ec;
  const std::filesystem::path device = std::filesystem::canonical(target->devicePath, ec);
  if (ec) return {};
  // When the by-id folder is missing, ec is set and the loop gets no entries, so the port's own
  // name is used.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/serial/by-id", ec)) {
    std::error_code linkError;
    if (std::filesystem::canonical(entry.path(), linkError) == device && !linkError)
      return entry.path().filename().string();
  }
  return {};
}

}  // namespace

std::string ArchiveLineName(const std::string& port) {
  const std::string byId = ByIdName(port);
  return PortFilePart(byId.empty() ? port : byId);
}

std::string ArchivePlace(const std::string& port, int address) {
  return ArchiveLineName(port) + "/" + std::to_string(address);
}

std::string EngineeringPath(const std::string& place) { return place + "/engineering.bdg"; }
std::string IdentityPath(const std::string& place) { return place + "/identity.json"; }

}  // namespace qt40::fleet
