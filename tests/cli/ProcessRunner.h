#pragma once
// Running qt40 and mu50sim from the tests: real processes, real files, a
// settings store of their own.

#include <sys/types.h>

#include <string>
#include <vector>

namespace qt40test {

// A fresh folder under /tmp, removed with everything in it at the end.
class CTempFolder {
public:
  CTempFolder();
  ~CTempFolder();
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;
  const std::string& Path() const { return m_strPath; }
  std::string File(const std::string& name) const { return m_strPath + "/" + name; }

private:
  std::string m_strPath;
};

struct CRunResult {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

// Runs build/bin/<program> with the arguments, standard input from
// /dev/null, XDG_CONFIG_HOME in folder and the extra "NAME=value" entries
// in its environment.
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

// mu50sim --pty with the arguments; stopped when the object ends.
class CSimProcess {
public:
  explicit CSimProcess(const std::vector<std::string>& args);
  ~CSimProcess();
  CSimProcess(const CSimProcess&) = delete;
  CSimProcess& operator=(const CSimProcess&) = delete;
  // The pseudo-terminal path; empty when the simulator did not start.
  const std::string& Path() const { return m_strPath; }

private:
  pid_t m_pid = -1;
  std::string m_strPath;
};

std::string BinDir();
std::string ReadText(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace qt40test
