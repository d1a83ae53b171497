#pragma once
// A pseudo-terminal pair: the simulator serves the device side (the master
// descriptor), a driver opens the path of the other side like a serial port.

#include <string>

namespace mu50 {

class CPseudoTerminal {
public:
  CPseudoTerminal() = default;
  ~CPseudoTerminal();
  CPseudoTerminal(const CPseudoTerminal&) = delete;
  CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

  // Creates the pair with the line in raw mode; false (and error) on failure.
  bool Create(std::string& error);
  void Close();

  int DeviceFd() const { return m_nMaster; }
  const std::string& Path() const { return m_strPath; }

private:
  int m_nMaster = -1;
  // Held open so that the line keeps its raw settings and the device side
  // never sees a hang-up while drivers come and go.
  int m_nKeeper = -1;
  std::string m_strPath;
};

}  // namespace mu50
