/*
 * Opens a pseudo-terminal pair and keeps both sides open. Create first opens the master, then
 * unlocks and names the other side, opens that side itself and makes both raw; it stores the
 * descriptors and path only once every step has worked. Close can run repeatedly because it resets
 * the members to -1 and an empty path.
 */
#include "sim/PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace mu50 {

CPseudoTerminal::~CPseudoTerminal() { Close(); }

void CPseudoTerminal::Close() {
  if (m_nKeeper >= 0) ::close(m_nKeeper);
  if (m_nMaster >= 0) ::close(m_nMaster);
  m_nKeeper = m_nMaster = -1;
  m_strPath.clear();
}

bool CPseudoTerminal::Create(std::string& error) {
  Close();
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) {
    error = std::string("no pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  char name[256];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    error = std::string("pseudo-terminal not usable: ") + std::strerror(errno);
    ::close(master);
    return false;
  }
  int keeper = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (keeper < 0) {
    error = std::string("cannot open ") + name + ": " + std::strerror(errno);
    ::close(master);
    return false;
  }
  // Raw mode on both sides passes every byte unchanged. If tcgetattr fails, that side keeps its
  // settings and Create still succeeds.
  termios settings {};
  if (tcgetattr(keeper, &settings) == 0) {
    cfmakeraw(&settings);
    tcsetattr(keeper, TCSANOW, &settings);
  }
  if (tcgetattr(master, &settings) == 0) {
    cfmakeraw(&settings);
    tcsetattr(master, TCSANOW, &settings);
  }
  m_nMaster = master;
  m_nKeeper = keeper;
  m_strPath = name;
  return true;
}

}  // namespace mu50
