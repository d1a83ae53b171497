/*
 * Spawns the desktop mail tool, found through PATH. Once it runs, a detached thread waits for it
 * and turns its exit status into 0 or a message id for the callback.
 */
#include "document/MailLauncher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Exit codes of xdg-email that mean "nothing here can send mail".
constexpr int kToolNotFound = 3;        // no mail program configured
constexpr int kShellNotFound = 127;

unsigned OutcomeOfStatus(int status) {
  if (!WIFEXITED(status)) return IDS_MAIL_SEND_FAILED;
  const int code = WEXITSTATUS(status);
  if (code == 0) return 0;
  if (code == kToolNotFound || code == kShellNotFound) return IDS_MAIL_LOAD_FAILED;
  return IDS_MAIL_SEND_FAILED;
}

}  // namespace

unsigned StartMailTool(const std::string& attachment, MailToolEnded onEnded) {
  std::string tool = "xdg-email";
  std::string option = "--attach";
  std::string file = attachment;
  // argv points into the locals tool, option and file, which live until posix_spawnp has returned.
  std::vector<char*> argv = {tool.data(), option.data(), file.data(), nullptr};

  pid_t pid = 0;
  const int err = ::posix_spawnp(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ);
  if (err == ENOENT || err == EACCES) return IDS_MAIL_LOAD_FAILED;
  if (err != 0) return IDS_MAIL_SEND_FAILED;

  std::thread([pid, onEnded = std::move(onEnded)] {
    int status = 0;
    unsigned outcome = 0;
    // waitpid is retried only when a signal interrupts it. Any other error ends the wait and
    // counts as a send failure.
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) {
        outcome = IDS_MAIL_SEND_FAILED;
        break;
      }
    }
    // A process killed by a signal is a send failure. Exit 3 or 127 means a missing tool; any
    // other nonzero code is a send failure.
    if (outcome == 0) outcome = OutcomeOfStatus(status);
    if (onEnded) onEnded(outcome);
  }).detach();
  return 0;
}
