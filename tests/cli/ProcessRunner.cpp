/*
 * Starts the tested programs as child processes. StartProgram forks and execs with standard output
 * and error sent to .out and .err in the test folder, and WaitProgram reaps the child and reads
 * those two files back; RunProgram joins the two steps. CTempFolder supplies the working
 * directory, the config home and the capture files, so it must outlive every run that uses it.
 * CSimProcess forks the simulator with a pipe on its standard output, takes the pseudo-terminal
 * path from the first line, and stops the simulator with SIGTERM when destroyed.
 */
#include "ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qt40test {

// When QT40_BIN_DIR is unset, the result falls back to ".".
std::string BinDir() {
  const char* dir = std::getenv("QT40_BIN_DIR");
  return dir ? dir : ".";
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

CTempFolder::CTempFolder() {
  char pattern[] = "/tmp/qt40-cli-XXXXXX";
  // mkdtemp fills in the X characters in place. If it fails, the path stays empty and the
  // destructor removes nothing.
  if (char* made = mkdtemp(pattern)) m_strPath = made;
}

CTempFolder::~CTempFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!m_strPath.empty()) std::filesystem::remove_all(m_strPath, ec);
}

namespace {

// The pointers point into the strings of args, so args must stay alive and unchanged while argv is
// in use. The final nullptr ends the list, as execv requires.
std::vector<char*> ArgvOf(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const CTempFolder& folder, const std::vector<std::string>& env, int stdinFd) {
  std::string outPath = folder.File(".out");
  std::string errPath = folder.File(".err");
  // A program path starting with '/' is used as it is; any other name is placed under BinDir().
  std::vector<std::string> argvText{program.front() == '/' ? program : BinDir() + "/" + program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv = ArgvOf(argvText);
  // Every run gets a config home inside the folder. The caller's entries are put after it, so an
  // entry with the same name is put later and wins.
  std::vector<std::string> envText{"XDG_CONFIG_HOME=" + folder.Path() + "/config"};
  envText.insert(envText.end(), env.begin(), env.end());

  pid_t pid = fork();
  if (pid == 0) {
    int in = stdinFd >= 0 ? stdinFd : open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (stdinFd >= 0) setsid();
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // QT40_PASSWORD is removed from the inherited environment so that a value from the test's own
    // environment cannot reach the program; a caller's env entry can still set it.
    unsetenv("QT40_PASSWORD");
    // putenv keeps the pointer instead of copying the text, so envText must live until execv; in
    // the child it lives until then.
    for (std::string& entry : envText) putenv(entry.data());
    // Status 126 marks a failed chdir and 127 a failed exec. WaitProgram reports either one as the
    // exit status.
    if (chdir(folder.Path().c_str()) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

CRunResult WaitProgram(pid_t pid, const CTempFolder& folder) {
  CRunResult result;
  int status = 0;
  // exitStatus stays -1 when the wait fails or when the child was ended by a signal.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  result.out = ReadText(folder.File(".out"));
  result.err = ReadText(folder.File(".err"));
  return result;
}

CRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const CTempFolder& folder, const std::vector<std::string>& env) {
  return WaitProgram(StartProgram(program, args, folder, env, -1), folder);
}

CSimProcess::CSimProcess(const std::vector<std::string>& args) {
  int pipeFds[2];
  // If the pipe fails, m_pid stays -1 and Path() stays empty, which the tests'
  // ASSERT_FALSE(Path().empty()) catches.
  if (pipe(pipeFds) != 0) return;
  std::vector<std::string> argvText{BinDir() + "/mu50sim", "--pty"};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv = ArgvOf(argvText);
  m_pid = fork();
  if (m_pid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Closing the parent's write end lets read see end of file if the simulator exits before
  // printing a newline.
  close(pipeFds[1]);
  // The first line is the pseudo-terminal's path.
  std::string line;
  pollfd wait{pipeFds[0], POLLIN, 0};
  char c = 0;
  while (poll(&wait, 1, 5000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') line += c;
  close(pipeFds[0]);
  m_strPath = line;
}

CSimProcess::~CSimProcess() {
  // When the fork never happened there is nothing to stop; otherwise waitpid reaps the terminated
  // simulator.
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  int status = 0;
  waitpid(m_pid, &status, 0);
}

}  // namespace qt40test
