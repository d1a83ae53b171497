#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/PasswordSource.h"
#include "cli/ProgressPhases.h"
#include "cli/TerminalFrontEnd.h"
#include "comm/Communication.h"
#include "platform/FrontEnd.h"
#include "platform/SafeFile.h"
#include "project/MU50.h"
#include "resources/QT40Ids.h"
#include "project/ProjectFileIo.h"
#include "project/UploadCommand.h"

namespace qt40::cli {
namespace {

// The target is checked before the device is asked anything: an upload can
// take minutes, and its result must not be lost to a file that cannot be written.
int CheckTarget(const std::string& path, bool force, CTerminalFrontEnd& frontEnd) {
  std::error_code ec;
  std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
  if (std::filesystem::exists(status)) {
    // Links are followed: a device, a FIFO or a folder is never replaced.
    const std::filesystem::file_status target = std::filesystem::status(path, ec);
    if (std::filesystem::exists(target) && !std::filesystem::is_regular_file(target)) {
      frontEnd.WriteLine(FileErrorText(FileErrorStringId(FileCause::NotRegular), path));
      return kExitFile;
    }
    if (!force) {
      frontEnd.WriteLine("qt40: " + path + " already exists; use --force to overwrite it.");
      return kExitFile;
    }
  }
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (access(folder.c_str(), W_OK) != 0) {
    frontEnd.WriteLine(FileErrorText(FileErrorStringId(CauseFromErrno(errno)), path));
    return kExitFile;
  }
  return kExitOk;
}

// The whole buffer to fd; false with errno in error.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes, int& error) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The tool's part of the upload command: the engineering goes straight into
// the project file (or, for "-", standard output), and the success message
// only follows a saved file.
class CUploadToFile final : public CUploadCommand {
public:
  CUploadToFile(CMU50& mu50, const std::string& path, bool replace, CTerminalFrontEnd& frontEnd)
      : CUploadCommand(mu50), m_strPath(path), m_bReplace(replace), m_frontEnd(frontEnd) {}

  // 0, or the string id of the save's failure.
  unsigned SaveFailure() const { return m_nSaveFailure; }
  // The errno of a failed write to standard output, 0 for none.
  int OutputError() const { return m_nOutputError; }

protected:
  bool OnProjectTaken() override {
    int projectValid = 0;
    if (m_strPath == "-") {
      m_nSaveFailure = WriteProjectBytes(m_bytes, m_mu50.m_fileProject, projectValid);
      if (m_nSaveFailure == 0 && !WriteAll(STDOUT_FILENO, m_bytes, m_nOutputError))
        m_nSaveFailure = IDS_FAILED_TO_SAVE_DOC;
      return m_nSaveFailure == 0;
    }
    m_nSaveFailure = SaveProjectFile(m_strPath, m_mu50.m_fileProject, projectValid, m_bReplace);
    return m_nSaveFailure == 0;
  }
  void OnStatusCleared() override { m_frontEnd.FinishProgress(); }
  void ShowSuccess(unsigned stringId) override {
    if (m_frontEnd.Quiet()) return;
    m_frontEnd.MessageBox(ResText(stringId, "The engineering was uploaded successfully from device."),
                          MB_OK | MB_ICONEXCLAMATION);
  }

private:
  const std::string& m_strPath;
  bool m_bReplace;
  CTerminalFrontEnd& m_frontEnd;
  unsigned m_nSaveFailure = 0;
  std::vector<uint8_t> m_bytes;
  int m_nOutputError = 0;
};

// The exit status of an upload that ran, after telling what went wrong.
int UploadExitStatus(const COutcome& outcome, const CUploadToFile& command, const CUploadOptions& options,
                     CTerminalFrontEnd& frontEnd) {
  if (!outcome.Ok()) {
    StatusSetPaneTextId(kMessagePane, IDS_IDLE_MESSAGE);
    frontEnd.FinishProgress();
    if (outcome.Kind() == EOutcome::Cancelled && frontEnd.PasswordMissing())
      frontEnd.WriteLine("qt40: the device is password protected: give the password with --password-file, "
                         "QT40_PASSWORD or at the prompt on a terminal.");
    return ExitStatusOf(outcome);
  }
  if (command.SaveFailure() != 0 && options.strFile == "-") {
    frontEnd.WriteLine(std::string("qt40: standard output could not be written") +
                       (command.OutputError() != 0 ? std::string(": ") + std::strerror(command.OutputError())
                                                   : std::string()) +
                       ".");
    return kExitFile;
  }
  if (command.SaveFailure() != 0) {
    // A file of that name appeared while the device was read: it stays.
    std::error_code ec;
    if (!options.bForce && std::filesystem::exists(std::filesystem::symlink_status(options.strFile, ec)))
      frontEnd.WriteLine("qt40: " + options.strFile + " already exists; use --force to overwrite it.");
    else
      frontEnd.WriteLine(FileErrorText(command.SaveFailure(), options.strFile));
    return kExitFile;
  }
  return kExitOk;
}

}  // namespace

int ReadPasswordLine(const std::string& path, std::string& password, CTerminalFrontEnd& frontEnd) {
  return ReadPasswordFile(path, password, frontEnd);
}

int RunUploadCommand(const CLinkOptions& link, const CUploadOptions& options, CTerminalFrontEnd& frontEnd) {
  std::string error;
  CCommunication channel;
  if (int exit = ApplyLinkOptions(link, channel, error); exit != 0) {
    frontEnd.WriteLine(error);
    return exit;
  }
  if (options.strFile == "-") {
    // A project file is no text for a terminal.
    if (isatty(STDOUT_FILENO) != 0) {
      frontEnd.WriteLine("qt40: upload -: standard output is a terminal; redirect it to a file or a pipe.");
      return kExitUsage;
    }
  } else if (int exit = CheckTarget(options.strFile, options.bForce, frontEnd); exit != 0) {
    return exit;
  }

  std::optional<std::string> password;
  if (int exit = GivenPassword(options.strPasswordFile, password, frontEnd); exit != 0) return exit;
  frontEnd.SetLoginSource(password, isatty(STDIN_FILENO) != 0, options.bSamePasswordOnly);

  CFrameTraceGuard trace(frontEnd, link.bTrace);
  frontEnd.SetPhases(UploadPhases());
  CMU50 mu50(channel);
  CUploadToFile command(mu50, options.strFile, options.bForce, frontEnd);
  const COutcome outcome = command.Run();
  return SaveLinkSettings(link, channel, 0, UploadExitStatus(outcome, command, options, frontEnd), frontEnd);
}

}  // namespace qt40::cli
