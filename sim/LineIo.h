#pragma once
// Reading and writing the device side of a line, for the servers.

#include <cstddef>
#include <cstdint>
#include <string>

namespace mu50 {

// Waits at most timeoutMs; returns the bytes read (0: none yet), -1 when the
// line is gone. A pseudo-terminal without a peer counts as quiet, not gone.
int ReadFromLine(int fd, uint8_t* bytes, size_t capacity, int timeoutMs);
// Writes every byte at once; false when the line is gone.
bool WriteToLine(int fd, const std::string& bytes);

}  // namespace mu50
