#pragma once
// The one way the serial line's driver modes (low latency, RS-485) are asked
// for. A test puts a recorder in its place to see what was asked of a driver
// that no machine here has; every other ioctl goes straight to the kernel.

namespace qt40 {

using SerialIoctlFn = int (*)(int fd, unsigned long request, void* argument);

// Calls the current function (the kernel's ioctl unless replaced); -1 with
// errno set on failure, as ioctl does.
int SerialIoctl(int fd, unsigned long request, void* argument);

// Replaces the function for the whole process and returns the one before;
// nullptr restores the kernel's.
SerialIoctlFn SetSerialIoctl(SerialIoctlFn function);

}  // namespace qt40
