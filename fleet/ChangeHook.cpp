/*
 * Runs a command for a changed device without a shell. wordexp splits the command, refusing
 * command substitution and undefined variables, and posix_spawnp starts the first word from PATH.
 * The child gets the current environment with the given variables added or replacing entries of
 * the same name. The call blocks until the child ends and turns a non-zero exit or a signal into
 * the error text.
 */
#include "fleet/ChangeHook.h"

#include <spawn.h>
#include <sys/wait.h>
#include <wordexp.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace qt40::fleet {
namespace {

// The words of a command, as a shell splits them, with no command run and
// no variable taken from the environment.
class CWords {
public:
  explicit CWords(const std::string& command)
      : m_status(wordexp(command.c_str(), &m_words, WRDE_NOCMD | WRDE_UNDEF)) {}
  ~CWords() {
    // Only a successful split is freed.
    if (m_status == 0) wordfree(&m_words);
  }
  CWords(const CWords&) = delete;
  CWords& operator=(const CWords&) = delete;
  // An empty or all-blank command gives zero words and counts as a failed split.
  bool Ok() const { return m_status == 0 && m_words.we_wordc > 0; }
  char** Argv() const { return m_words.we_wordv; }

private:
  wordexp_t m_words{};
  int m_status;
};

}  // namespace

bool RunChangeHook(const std::string& command, const std::map<std::string, std::string>& variables,
                   std::string& error) {
  CWords words(command);
  if (!words.Ok()) {
    error = "the command \"" + command + "\" cannot be split into words (quote it as for a shell; " +
            "for substitutions run it through sh -c)";
    return false;
  }
  std::vector<std::string> texts;
  for (char** variable = environ; *variable; ++variable) {
    const std::string text = *variable;
    // Inherited entries whose name is also in variables are dropped, so each name appears once and
    // the given value wins: an inherited QT40_PORT=old gives way to the device's port.
    if (!variables.count(text.substr(0, text.find('=')))) texts.push_back(text);
  }
  for (const auto& [name, value] : variables) texts.push_back(name + "=" + value);
  std::vector<char*> environment;
  // environment points into the strings of texts, so texts must not change size or go away before
  // the spawn.
  for (std::string& text : texts) environment.push_back(text.data());
  environment.push_back(nullptr);

  pid_t child = 0;
  const int failure = posix_spawnp(&child, words.Argv()[0], nullptr, nullptr, words.Argv(), environment.data());
  if (failure != 0) {
    error = "the command " + std::string(words.Argv()[0]) + " cannot be started: " + std::strerror(failure);
    return false;
  }
  int status = 0;
  // The wait is repeated when a signal interrupts it.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Only a normal exit with status 0 is success.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = "the command " + std::string(words.Argv()[0]) +
          (WIFEXITED(status) ? " exited with status " + std::to_string(WEXITSTATUS(status))
                             : " was ended by signal " + std::to_string(WTERMSIG(status)));
  return false;
}

}  // namespace qt40::fleet
