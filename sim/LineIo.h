#pragma once
// Reading and writing the device side of a line, for the servers.

#include <cstddef>
#include <cstdint>
#include <string>

namespace mu50 {

// Waits for bytes at most timeoutMs (-1: until bytes come or stopFd becomes
// readable; 50 ms without a stopFd); returns the bytes read (0: none yet, or
// the stop), -1 when the line is gone. A pseudo-terminal without a peer counts
// as quiet, not gone.
int ReadFromLine(int fd, uint8_t* bytes, size_t capacity, int timeoutMs, int stopFd = -1);
// Writes every byte at once; false when the line is gone.
bool WriteToLine(int fd, const std::string& bytes);

}  // namespace mu50
