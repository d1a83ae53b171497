/*
 * Runs programs as child processes for the tests. CChildProcess starts a program with posix_spawn,
 * sends one of its output streams into a pipe, and lets ReadLine cut that pipe into lines, holding
 * partial lines in a buffer; Stop sends SIGTERM and reaps the child. CSimProcess uses it to start
 * mu50sim with --pty and keeps only the first line, the terminal's path. StartProgram forks a
 * child that writes to .out and .err files in the temporary folder and runs with its own
 * environment and working folder; WaitProgram reaps it and reads the files back, and RunProgram
 * does both.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/support/BinDir.h"

extern char** environ;

namespace qt40test {
namespace {

// The pointers point into the strings of args, so args must outlive every use of the result; the
// closing nullptr ends the list, as posix_spawn and execv require.
std::vector<char*> ArgvOf(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

CChildProcess::CChildProcess(const std::vector<std::string>& argv, EStream read) {
  int fds[2];
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], read == EStream::Err ? 2 : 1);
  // The child drops the pipe's read end it inherited, so it holds only the end it writes to.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // A copy, because ArgvOf needs strings it can take mutable pointers into.
  std::vector<std::string> args = argv;
  std::vector<char*> argvPointers = ArgvOf(args);
  if (posix_spawn(&m_nPid, argvPointers[0], &actions, nullptr, argvPointers.data(), environ) != 0)
    m_nPid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end, so a read returns end-of-file once the child and its own
  // children have closed theirs.
  close(fds[1]);
  m_nFd = fds[0];
}

CChildProcess::~CChildProcess() {
  Stop();
  CloseOutput();
}

std::string CChildProcess::ReadLine(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    // Complete lines already in the buffer are returned first, without their '\n'; text after the
    // last newline is returned by no call.
    if (size_t nl = m_strBuffer.find('\n'); nl != std::string::npos) {
      std::string line = m_strBuffer.substr(0, nl);
      m_strBuffer.erase(0, nl + 1);
      return line;
    }
    // The time left is worked out again on each round, so one call waits at most about timeoutMs
    // in all, however many reads it takes.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || m_nFd < 0) return {};
    pollfd p{m_nFd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) return {};
    char chunk[256];
    const ssize_t n = read(m_nFd, chunk, sizeof chunk);
    if (n <= 0) return {};
    m_strBuffer.append(chunk, static_cast<size_t>(n));
  }
}

void CChildProcess::CloseOutput() {
  if (m_nFd >= 0) close(m_nFd);
  m_nFd = -1;
}

int CChildProcess::Stop() {
  // A pid of -1 means never started or already stopped; resetting it below means the destructor's
  // Stop neither signals nor waits a second time.
  if (m_nPid <= 0) return -1;
  int status = -1;
  kill(m_nPid, SIGTERM);
  waitpid(m_nPid, &status, 0);
  m_nPid = -1;
  return status;
}

std::string RunCommand(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[256];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
    pclose(pipe);
  }
  return output;
}

CSimProcess::CSimProcess(const std::vector<std::string>& args)
    : m_child([&args] {
        std::vector<std::string> argv{BinFile("mu50sim"), "--pty"};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
      }()) {
  // The first line is the pseudo-terminal's path; nothing after it is read.
  m_strPath = m_child.ReadLine(5000);
  m_child.CloseOutput();
}

pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const CTempFolder& folder, const std::vector<std::string>& env, int stdinFd) {
  std::string outPath = folder.File(".out");
  std::string errPath = folder.File(".err");
  // A path starting with '/' is used as it stands; any other name is looked up in the bin folder.
  std::vector<std::string> argvText{program.front() == '/' ? program : BinFile(program)};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv = ArgvOf(argvText);
  // These strings go to putenv, which keeps the pointers, so they must last until execv; in the
  // child they do, since the vector is never destroyed there.
  std::vector<std::string> envText{"XDG_CONFIG_HOME=" + folder.Path() + "/config"};
  envText.insert(envText.end(), env.begin(), env.end());

  pid_t pid = fork();
  if (pid == 0) {
    int in = stdinFd >= 0 ? stdinFd : open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // With a given stdin, the child starts its own session and so has no controlling terminal
    // shared with the test.
    if (stdinFd >= 0) setsid();
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Removed before the extra entries are added, so a password reaches the program only when the
    // test passes one in env.
    unsetenv("QT40_PASSWORD");
    for (std::string& entry : envText) putenv(entry.data());
    // 126 marks a failed chdir and 127 a failed execv, so a test sees them as exit statuses.
    if (chdir(folder.Path().c_str()) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

CRunResult WaitProgram(pid_t pid, const CTempFolder& folder) {
  CRunResult result;
  int status = 0;
  // exitStatus stays -1 unless the child ended through exit; a child killed by a signal gives -1.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  result.out = ReadText(folder.File(".out"));
  result.err = ReadText(folder.File(".err"));
  return result;
}

CRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const CTempFolder& folder, const std::vector<std::string>& env) {
  return WaitProgram(StartProgram(program, args, folder, env, -1), folder);
}

}  // namespace qt40test
