/*
 * Routes serial ioctls through one atomic function pointer that starts at the kernel's ioctl and
 * can be swapped for the whole process.
 */
#include "drivers/link/SerialIoctl.h"

#include <atomic>
#include <sys/ioctl.h>

namespace qt40 {
namespace {

int KernelIoctl(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }

std::atomic<SerialIoctlFn>& Current() {
  static std::atomic<SerialIoctlFn> function{&KernelIoctl};
  return function;
}

}  // namespace

int SerialIoctl(int fd, unsigned long request, void* argument) { return Current().load()(fd, request, argument); }

SerialIoctlFn SetSerialIoctl(SerialIoctlFn function) {
  SerialIoctlFn previous = Current().exchange(function ? function : &KernelIoctl);
  // The kernel's own function is reported as nullptr, the same value that restores it.
  return previous == &KernelIoctl ? nullptr : previous;
}

}  // namespace qt40
