#pragma once
// Programs run from the tests as real processes: the built qt40 and mu50sim,
// and outside tools.

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace qt40test {

// A program in a child process whose standard output (or error) is read line
// by line; terminated and reaped when the object goes.
class CChildProcess {
public:
  enum class EStream { Out, Err };
  // argv[0] is the program's path; the environment is the test's own.
  explicit CChildProcess(const std::vector<std::string>& argv, EStream read = EStream::Out);
  ~CChildProcess();
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  bool Started() const { return m_nPid > 0; }
  // The next line of output within timeoutMs; empty on time-out or end.
  std::string ReadLine(int timeoutMs);
  // Stops reading: what the program writes later is not waited for.
  void CloseOutput();
  // Terminates the program and returns its wait status (-1 when none runs).
  int Stop();

private:
  pid_t m_nPid = -1;
  int m_nFd = -1;
  std::string m_strBuffer;
};

// Runs a shell command line; its standard output.
std::string RunCommand(const std::string& command);

// mu50sim --pty with the arguments; stopped when the object ends.
class CSimProcess {
public:
  explicit CSimProcess(const std::vector<std::string>& args);
  // The pseudo-terminal path; empty when the simulator did not start.
  const std::string& Path() const { return m_strPath; }
  int Stop() { return m_child.Stop(); }

private:
  CChildProcess m_child;
  std::string m_strPath;
};

struct CRunResult {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

// Runs <bin folder>/<program> (or program, when it is a full path) with the
// arguments in folder, standard input from /dev/null, XDG_CONFIG_HOME in
// folder and the extra "NAME=value" entries in its environment.
CRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const CTempFolder& folder, const std::vector<std::string>& env = {});
// The same in two steps, with standard input from stdinFd (-1: /dev/null),
// for a test that talks to the program while it runs.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const CTempFolder& folder, const std::vector<std::string>& env, int stdinFd);
CRunResult WaitProgram(pid_t pid, const CTempFolder& folder);
inline CRunResult RunQt40(const std::vector<std::string>& args, const CTempFolder& folder,
                          const std::vector<std::string>& env = {}) {
  return RunProgram("qt40", args, folder, env);
}

}  // namespace qt40test
