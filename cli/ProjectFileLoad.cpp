/*
 * Loads the project a command works on from an archive version, from standard input or from a
 * file. Any failure is told through the front end and turned into an exit status.
 * LoadProjectForCommand picks the source from the path. PrepareProjectTransfer first applies the
 * link options to the channel and only then loads the project into the device object's file
 * project.
 */
#include "cli/ProjectFileLoad.h"

#include <unistd.h>

#include <vector>

#include "cli/ArchiveSource.h"
#include "cli/CliRuntime.h"
#include "cli/ExitStatus.h"
#include "cli/LinkOptions.h"
#include "cli/TerminalFrontEnd.h"
#include "comm/Communication.h"
#include "platform/SafeFile.h"
#include "project/MU50.h"
#include "project/ProjectFile.h"
#include "project/ProjectFileIo.h"

namespace qt40::cli {
namespace {

// Standard input read whole into memory, then parsed as a file's bytes are.
unsigned LoadProjectFromStdin(CMU50Project& project, int& projectValid) {
  // Returns a string id, 0 on success. Input that is too large or is no project reads as an
  // invalid format; other causes keep their own message.
  std::vector<uint8_t> bytes;
  const FileCause cause = ReadWholeStream(STDIN_FILENO, bytes, kReadLimitBytes, MayBeProjectFile);
  if (cause == FileCause::TooLarge || cause == FileCause::InvalidFile) return IDS_INVALID_FORMAT;
  if (cause != FileCause::None) return FileErrorStringId(cause);
  return ReadProjectBytes(bytes, project, projectValid);
}

}  // namespace

std::string ShownProjectName(const std::string& path) { return path == "-" ? "standard input" : path; }

int LoadProjectForCommand(const std::string& path, CMU50Project& project, CTerminalFrontEnd& frontEnd,
                          const std::string& archiveFolder, bool forDownload) {
  if (IsArchiveSource(path)) {
    bool stripped = false;
    if (int exit = LoadArchiveSource(path, archiveFolder, project, stripped, frontEnd); exit != kExitOk) return exit;
    // A stripped archive is refused only for a download; other commands load it normally.
    if (forDownload && stripped) {
      frontEnd.WriteLine("qt40: " + path + " was archived without its engineering password and cannot be "
                         "downloaded: its download would leave the device without the password. Download a "
                         "project file that holds it.");
      return kExitFile;
    }
    return kExitOk;
  }
  // This is refused before any byte is read.
  if (path == "-" && isatty(STDIN_FILENO) != 0) {
    frontEnd.WriteLine("qt40: a project is read from standard input (-) only through a pipe or a redirection, "
                       "not from a terminal.");
    return kExitUsage;
  }
  int projectValid = 0;
  // id is 0 on success, otherwise the resource id of the message that FileErrorText formats.
  unsigned id = path == "-" ? LoadProjectFromStdin(project, projectValid) : LoadProjectFile(path, project, projectValid);
  if (id != 0) {
    frontEnd.WriteLine(FileErrorText(id, ShownProjectName(path)));
    return kExitFile;
  }
  // The read succeeded but found no project, as happens for a 0-byte input.
  if (!projectValid) {
    frontEnd.WriteLine("qt40: " + ShownProjectName(path) + ": the file is empty and holds no project.");
    return kExitFile;
  }
  return kExitOk;
}

int PrepareProjectTransfer(const CLinkOptions& link, CCommunication& channel, const std::string& path, CMU50& mu50,
                           CTerminalFrontEnd& frontEnd, const std::string& archiveFolder, bool forDownload) {
  std::string error;
  // The link options come first, so a usage error in them is told before the project is read.
  if (int exit = ApplyLinkOptions(link, channel, error); exit != 0) {
    frontEnd.WriteLine(error);
    return exit;
  }
  return LoadProjectForCommand(path, mu50.m_fileProject, frontEnd, archiveFolder, forDownload);
}

}  // namespace qt40::cli
