#include "sim/TcpListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mu50 {

CTcpListener::~CTcpListener() {
  if (m_nFd >= 0) ::close(m_nFd);
}

bool CTcpListener::Listen(const std::string& where, std::string& error) {
  std::string host = "127.0.0.1";
  std::string port = where;
  // The last colon splits host from port, so "[::1]:502" gives host "[::1]" and port "502" before
  // the brackets are stripped; text with no colon is a port alone on 127.0.0.1.
  if (const size_t colon = where.rfind(':'); colon != std::string::npos) {
    host = where.substr(0, colon);
    port = where.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // AI_NUMERICSERV makes a service name such as "http" fail instead of being looked up.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int failure = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); failure != 0) {
    error = "--tcp " + where + ": " + gai_strerror(failure);
    return false;
  }
  // Only the first resolved address is tried.
  const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  // SO_REUSEADDR lets a restarted simulator bind a port whose earlier connections still linger in
  // TIME_WAIT.
  if (fd >= 0) (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const bool ok = fd >= 0 && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, 4) == 0;
  ::freeaddrinfo(found);
  if (!ok) {
    error = "--tcp " + where + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  m_nFd = fd;
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  char text[INET6_ADDRSTRLEN] = {};
  int number = 0;
  // IPv6 hosts are bracketed so the port's colon stays unambiguous in the address text.
  if (bound.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(bound);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    number = ntohs(v6.sin6_port);
    m_strAddress = "tcp://[" + std::string(text) + "]:" + std::to_string(number);
  } else {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(bound);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    number = ntohs(v4.sin_port);
    m_strAddress = "tcp://" + std::string(text) + ":" + std::to_string(number);
  }
  return true;
}

int CTcpListener::Accept(const CStopSignal& stop) {
  while (!stop.Raised()) {
    pollfd entries[2] = {{m_nFd, POLLIN, 0}, {stop.Fd(), POLLIN, 0}};
    // Without a stop descriptor the flag is looked at now and then.
    if (::poll(entries, stop.Fd() >= 0 ? 2 : 1, stop.Fd() >= 0 ? -1 : 100) <= 0) continue;
    // A wake from the stop descriptor alone loops back, where Raised() now ends the wait.
    if (!(entries[0].revents & POLLIN)) continue;
    const int fd = ::accept4(m_nFd, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept, such as a connection reset before it was taken, waits again instead of
    // ending.
    if (fd < 0) continue;
    // Answers leave at once, as they would on the line.
    const int on = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
  }
  return -1;
}

}  // namespace mu50
