#include "cli/PasswordSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "cli/CliRuntime.h"
#include "cli/ExitStatus.h"
#include "cli/TerminalFrontEnd.h"
#include "platform/SafeFile.h"

namespace qt40::cli {
namespace {

// The longest password a password file may hold: more is no password a
// device takes, and likely the wrong file.
constexpr size_t kMaxPasswordBytes = 255;

}  // namespace

int ReadPasswordFile(const std::string& path, std::string& password, CTerminalFrontEnd& frontEnd) {
  const bool fromStdin = path == "-";
  const std::string shownName = fromStdin ? "standard input" : path;
  // Typed at a terminal, a password is never echoed.
  if (fromStdin && isatty(STDIN_FILENO) != 0) {
    if (CTerminalFrontEnd::PromptPassword(std::cerr, password)) return kExitOk;
    frontEnd.WriteLine("qt40: no password was given on standard input.");
    return kExitFile;
  }
  // Read directly, not as a project file: a pipe ("<(pass show device)")
  // serves as well. The line, its line end and one byte more tell a file
  // that holds too much.
  std::string text(kMaxPasswordBytes + 3, '\0');
  size_t got = 0;
  const int fd = fromStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int error = fd < 0 ? errno : 0;
  while (fd >= 0 && got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (fd >= 0 && !fromStdin) ::close(fd);
  if (error != 0) {
    frontEnd.WriteLine(FileErrorText(FileErrorStringId(CauseFromErrno(error)), shownName));
    return kExitFile;
  }
  const bool tooLong = got == text.size();
  text.resize(got);
  const size_t end = text.find('\n');
  password = text.substr(0, end);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  const bool moreLines = end != std::string::npos && end + 1 < text.size();
  if (tooLong || moreLines || password.size() > kMaxPasswordBytes) {
    frontEnd.WriteLine("qt40: the password file " + shownName + " must hold one line of at most " +
                       std::to_string(kMaxPasswordBytes) + " characters.");
    return kExitFile;
  }
  return kExitOk;
}

int GivenPassword(const std::string& passwordFile, std::optional<std::string>& password,
                  CTerminalFrontEnd& frontEnd) {
  password.reset();
  if (!passwordFile.empty()) {
    std::string text;
    if (int exit = ReadPasswordFile(passwordFile, text, frontEnd); exit != 0) return exit;
    if (!text.empty()) password = text;
  } else if (const char* env = std::getenv("QT40_PASSWORD"); env && *env) {
    password = std::string(env);
  }
  return kExitOk;
}

}  // namespace qt40::cli
