#include "sim/LineIo.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace mu50 {

namespace {

// A line that cannot be read right now (no peer on a pseudo-terminal): a
// short pause, which the stop ends at once.
void Pause(int timeoutMs, int stopFd) {
  const int pauseMs = timeoutMs < 0 ? 10 : std::min(timeoutMs, 10);
  if (stopFd < 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    return;
  }
  pollfd entry{stopFd, POLLIN, 0};
  (void)::poll(&entry, 1, pauseMs);
}

}  // namespace

int ReadFromLine(int fd, uint8_t* bytes, size_t capacity, int timeoutMs, int stopFd) {
  // Without a stop descriptor an endless wait is cut short now and then, so
  // that the caller can look at its flag.
  if (timeoutMs < 0 && stopFd < 0) timeoutMs = 50;
  pollfd entries[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
  int ready = ::poll(entries, stopFd >= 0 ? 2 : 1, timeoutMs);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  const pollfd& entry = entries[0];
  if (entry.revents & POLLNVAL) return -1;
  if (entry.revents == 0) return 0;  // the stop
  if (!(entry.revents & POLLIN)) {
    // A hang-up on a pseudo-terminal only means nobody has the other side
    // open right now; wait instead of spinning.
    Pause(timeoutMs, stopFd);
    return 0;
  }
  ssize_t got = ::read(fd, bytes, capacity);
  if (got > 0) return static_cast<int>(got);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  if (got < 0 && errno == EIO) {
    Pause(timeoutMs, stopFd);
    return 0;
  }
  return -1;
}

namespace {
bool WriteAll(int fd, const char* data, size_t count) {
  while (count > 0) {
    ssize_t put = ::write(fd, data, count);
    if (put < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd entry{fd, POLLOUT, 0};
        ::poll(&entry, 1, 50);
        continue;
      }
      return false;
    }
    data += put;
    count -= static_cast<size_t>(put);
  }
  return true;
}
}  // namespace

bool WriteToLine(int fd, const std::string& bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }

}  // namespace mu50
