/*
 * Resolves the program file path, taken from an override when one is set or else from the
 * /proc/self/exe link, and derives a directory and a bare file name from paths.
 */
#include "platform/ProgramPath.h"

#include <unistd.h>

#include <climits>
#include <vector>

namespace qt40 {
namespace {

std::string& OverridePath() {
  // A function-local static is built on first use, so a call made during another file's static
  // initialization still finds it constructed.
  static std::string path;
  return path;
}

std::string ReadSelfExe() {
  std::vector<char> buffer(PATH_MAX + 1);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink writes no terminator and fills the whole buffer when the target is too long, so
    // only a shorter result is known to be complete.
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);  // truncated: try again with more room
  }
}

}  // namespace

std::string ProgramFilePath() {
  if (!OverridePath().empty()) return OverridePath();
  return ReadSelfExe();
}

std::string ProgramDirectory() {
  std::string path = ProgramFilePath();
  size_t slash = path.rfind('/');
  // Example: "/opt/qt40/QT40" gives "/opt/qt40/", with the slash kept.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void SetProgramFilePath(const std::string& path) { OverridePath() = path; }

std::string BaseNameWithoutExtension(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

}  // namespace qt40
