/*
 * Reads the speed and stop bits shown on the served line and decides whether a device at its own
 * speed would hear the master, logging each new reason once.
 */
#include "sim/MasterLine.h"

#include <cstdio>
#include <termios.h>

namespace mu50 {
namespace {

// Turns a termios speed code into baud; a code outside the table gives -1, which marks the line
// unknown.
int BaudOf(speed_t speed) {
  struct Entry {
    speed_t code;
    int baud;
  };
  static constexpr Entry kSpeeds[] = {
      {B0, 0},           {B50, 50},         {B75, 75},         {B110, 110},       {B134, 134},
      {B150, 150},       {B200, 200},       {B300, 300},       {B600, 600},       {B1200, 1200},
      {B1800, 1800},     {B2400, 2400},     {B4800, 4800},     {B9600, 9600},     {B19200, 19200},
      {B38400, 38400},   {B57600, 57600},   {B115200, 115200}, {B230400, 230400}, {B460800, 460800},
      {B500000, 500000}, {B576000, 576000}, {B921600, 921600}, {B1000000, 1000000},
  };
  for (const Entry& entry : kSpeeds)
    if (entry.code == speed) return entry.baud;
  return -1;
}

}  // namespace

CMasterLine ReadMasterLine(int fd) {
  CMasterLine line;
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return line;
  line.baud = BaudOf(cfgetospeed(&settings));
  line.stopBits = (settings.c_cflag & CSTOPB) ? 2 : 1;
  line.known = line.baud >= 0;
  return line;
}

bool UnderstandsMaster(const CMasterLine& master, int baud, std::string& reason) {
  reason.clear();
  // A failed tcgetattr or an unnamed speed leaves known false, and such a line is heard.
  if (!master.known) return true;
  // A master at 9600 Bd with 2 stop bits fails against a device at 9600, and the reason names
  // both.
  if (master.baud == baud && master.stopBits == 1) return true;
  reason = "the master sends at " + std::to_string(master.baud) + " Bd with " +
           std::to_string(master.stopBits) + " stop bit" + (master.stopBits == 1 ? "" : "s") +
           ", the device listens at " + std::to_string(baud) + " Bd with 1";
  return false;
}

bool CMasterCheck::Hears() {
  if (!m_options.matchLine) return true;
  std::string reason;
  const bool hears = UnderstandsMaster(ReadMasterLine(m_nFd), m_options.baud, reason);
  // Keeping the empty reason of a heard chunk lets the same mismatch log again after it was
  // cleared.
  if (m_options.log && reason != m_strLogged && !reason.empty()) {
    std::fprintf(stderr, "(not heard: %s)\n", reason.c_str());
    std::fflush(stderr);
  }
  m_strLogged = reason;
  return hears;
}

}  // namespace mu50
