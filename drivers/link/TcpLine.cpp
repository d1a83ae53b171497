#include "drivers/link/TcpLine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <linux/tcp.h>  // struct tcp_info with tcpi_bytes_received
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "drivers/link/SerialPort.h"

namespace qt40 {
namespace {

using Clock = std::chrono::steady_clock;

// As much of a server's greeting as is kept.
constexpr size_t kGreetingLimit = 256;

// Whether bytes are printable text on one or a few lines, as a server's
// message before it closes is.
bool IsText(const std::string& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 0x20 && byte < 0x7F) || byte == '\r' || byte == '\n' || byte == '\t';
  });
}

// Such text as one line.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    const bool space = c == '\r' || c == '\n' || c == '\t' || c == ' ';
    if (!space)
      line += c;
    else if (!line.empty() && line.back() != ' ')
      line += ' ';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::max<decltype(left)>(left, 0));
}

// libmodbus writes to the descriptor with write(): a connection the server
// has closed must fail that write, not end the program.
void IgnoreBrokenPipes() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
    std::signal(SIGPIPE, SIG_IGN);
}

// One attempt at one address: the connected descriptor, else -1 with error set.
int ConnectOne(const addrinfo& address, Clock::time_point deadline, int& error) {
  int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                    address.ai_protocol);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      error = errno;
      ::close(fd);
      return -1;
    }
    pollfd entry{fd, POLLOUT, 0};
    int ready = 0;
    do {
      ready = ::poll(&entry, 1, MsLeft(deadline));
    } while (ready < 0 && errno == EINTR);
    int result = 0;
    socklen_t length = sizeof result;
    if (ready <= 0) {
      result = ETIMEDOUT;
    } else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &length) != 0) {
      result = errno;
    }
    if (result != 0) {
      error = result;
      ::close(fd);
      return -1;
    }
  }
  // Frames go out at once, as on the serial line; a server that vanished
  // without a word is noticed after an idle spell.
  const int on = 1;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  (void)::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  return fd;
}

int OpenTcpLine(const std::string& name, const CLineSettings& settings, std::unique_ptr<CLine>& line) {
  auto tcp = std::make_unique<CTcpLine>();
  const int error = tcp->Open(name, settings.baud);
  if (error == 0) line = std::move(tcp);
  return error;
}

}  // namespace

bool ParseTcpLineName(const std::string& name, std::string& host, std::string& port) {
  const size_t prefix = std::strlen(kTcpLinePrefix);
  if (name.size() <= prefix || strncasecmp(name.c_str(), kTcpLinePrefix, prefix) != 0) return false;
  std::string rest = name.substr(prefix);
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.empty()) return false;
  size_t colon = std::string::npos;
  if (rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') return false;
    host = rest.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = rest.rfind(':');
    if (colon == std::string::npos || rest.find(':') != colon) return false;
    host = rest.substr(0, colon);
  }
  port = rest.substr(colon + 1);
  if (host.empty() || port.empty() || port.size() > 5 ||
      !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int number = std::stoi(port);
  return number >= 1 && number <= 65535;
}

CTcpLine::~CTcpLine() { Close(); }

int CTcpLine::Open(const std::string& name, int baud, int connectTimeoutMs) {
  Close();
  std::string host, port;
  if (!ParseTcpLineName(name, host, port)) {
    NotePortOpenText("\"" + name + "\" is no line address: give tcp://HOST:PORT.");
    return EINVAL;
  }
  const std::string where = host + ":" + port;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int failure = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); failure != 0) {
    NotePortOpenText("The line server " + where + " was not found: " + gai_strerror(failure) + ".");
    return EHOSTUNREACH;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(connectTimeoutMs);
  int error = EHOSTUNREACH;
  int fd = -1;
  for (const addrinfo* address = found; address && fd < 0; address = address->ai_next)
    fd = ConnectOne(*address, deadline, error);
  ::freeaddrinfo(found);
  if (fd < 0) {
    NotePortOpenText("No connection to the line server " + where + ": " + std::strerror(error) + ".");
    return error;
  }
  IgnoreBrokenPipes();
  m_nFd = fd;
  m_strName = name;
  m_strWhere = where;
  m_nBaud = baud;
  NotePortOpenText({});
  return 0;
}

void CTcpLine::Close() {
  if (m_nFd >= 0) ::close(m_nFd);
  m_nFd = -1;
  m_strHeard.clear();
  m_nHeard = 0;
  m_bClosedByServer = m_bFinished = false;
}

void CTcpLine::Heard(const uint8_t* bytes, size_t count) {
  const size_t room = kGreetingLimit - std::min(kGreetingLimit, m_strHeard.size());
  m_strHeard.append(reinterpret_cast<const char*>(bytes), std::min(room, count));
  m_nHeard += count;
}

uint64_t CTcpLine::BytesReceived() const {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(m_nFd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return 0;
  return info.tcpi_bytes_received;
}

std::string CTcpLine::Refusal(int waitMs) {
  if (m_nFd < 0) return {};
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
  uint8_t chunk[256];
  // The server's last words may still wait behind what a driver read.
  while (!m_bClosedByServer) {
    const ssize_t got = ::recv(m_nFd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got > 0) {
      Heard(chunk, static_cast<size_t>(got));
      continue;
    }
    if (got == 0) {
      m_bFinished = m_bClosedByServer = true;
      break;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      m_bClosedByServer = true;
      break;
    }
    // A server's words end with its close, which may come a moment after
    // a driver gave up on them: a connection that brought nothing but text
    // is given the time. One that brought nothing is a silent line.
    if (m_nHeard != m_strHeard.size() || !IsText(m_strHeard) || BytesReceived() == 0) return {};
    const int left = MsLeft(deadline);
    if (left == 0) return {};
    pollfd entry{m_nFd, POLLIN, 0};
    (void)::poll(&entry, 1, left);
  }
  // Anything but a short text came from a device, not from the server.
  if (m_nHeard != m_strHeard.size() || !IsText(m_strHeard)) return {};
  // libmodbus reads the descriptor itself: the words are the server's own
  // only when every byte of the connection passed through here (the count
  // of the connection may take the server's close as one byte more; a
  // reader that took some of the words took more than one).
  const uint64_t received = BytesReceived();
  const bool whole = received == m_nHeard || (m_bFinished && received == m_nHeard + 1);
  const std::string words = whole ? OneLine(m_strHeard) : std::string();
  if (words.empty())
    return "The line server " + m_strWhere + " closed the connection before the device answered.";
  return "The line server " + m_strWhere + " closed the connection: " + words;
}

bool CTcpLine::Write(const uint8_t* bytes, size_t count) {
  if (m_nFd < 0) return false;
  // The server takes the bytes at once; a connection that takes nothing for
  // this long is stuck.
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (count > 0) {
    const ssize_t put = ::send(m_nFd, bytes, count, MSG_NOSIGNAL);
    if (put > 0) {
      bytes += put;
      count -= static_cast<size_t>(put);
      continue;
    }
    if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
    const int left = MsLeft(deadline);
    if (left == 0) return false;
    pollfd entry{m_nFd, POLLOUT, 0};
    ::poll(&entry, 1, left);
  }
  return true;
}

int CTcpLine::Read(uint8_t* bytes, size_t capacity, int timeoutMs) {
  if (m_nFd < 0) return -1;
  if (capacity == 0) return 0;
  pollfd entry{m_nFd, POLLIN, 0};
  const int ready = ::poll(&entry, 1, std::max(timeoutMs, 0));
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  const ssize_t got = ::recv(m_nFd, bytes, capacity, 0);
  if (got > 0) {
    Heard(bytes, static_cast<size_t>(got));
    return static_cast<int>(got);
  }
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  if (got == 0) m_bFinished = true;
  m_bClosedByServer = true;
  return -1;  // closed by the server, or failed
}

void CTcpLine::DiscardInput() {
  if (m_nFd < 0) return;
  uint8_t sink[512];
  // What has arrived so far; a closed connection shows at the next read.
  ssize_t got = 0;
  while ((got = ::recv(m_nFd, sink, sizeof sink, MSG_DONTWAIT)) > 0) Heard(sink, static_cast<size_t>(got));
  if (got == 0) m_bFinished = m_bClosedByServer = true;
}

CLineProvider TcpLineProvider() { return CLineProvider{{}, {kTcpLinePrefix}, OpenTcpLine}; }

}  // namespace qt40
