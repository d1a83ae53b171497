#include "sim/LineIo.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace mu50 {

int ReadFromLine(int fd, uint8_t* bytes, size_t capacity, int timeoutMs) {
  pollfd entry{fd, POLLIN, 0};
  int ready = ::poll(&entry, 1, timeoutMs);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  if (entry.revents & POLLNVAL) return -1;
  if (!(entry.revents & POLLIN)) {
    // A hang-up on a pseudo-terminal only means nobody has the other side
    // open right now; wait instead of spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 10)));
    return 0;
  }
  ssize_t got = ::read(fd, bytes, capacity);
  if (got > 0) return static_cast<int>(got);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  if (got < 0 && errno == EIO) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 10)));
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
