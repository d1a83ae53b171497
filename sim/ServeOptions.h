#pragma once
// How a line server of the simulated device behaves on its line.

#include "sim/Fault.h"

namespace mu50 {

struct CServeOptions {
  int address = 0;       // the device's own address; frames for others are ignored
  bool anyAddress = false;  // answer every address (a device alone on its line)
  int baud = 9600;       // for pacing, and the speed a master must use with matchLine
  // Hear only a master at baud with one stop bit, as far as the line shows
  // what the master set (a pseudo-terminal does; a TCP connection does not).
  bool matchLine = false;
  bool pace = false;     // hold both directions for their time on the wire
  int turnaroundMs = 5;  // paced: from the end of a request to its answer's first byte
  bool log = false;      // each request and answer on standard error
  CFault fault;
};

}  // namespace mu50
