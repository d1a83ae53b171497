#pragma once
// An injected fault of the simulated device: at the K-th request (1-based
// count of requests since serving began) the device misbehaves.

#include <algorithm>

namespace mu50 {

// Stale (ISO 1745 only): the hit requests are answered with the text
// answered before them, as a late answer or one meant for another master
// on the line would arrive.
// DropWrite: the hit requests that write are acknowledged but not carried
// out, as by a device that loses what it confirmed; reads are answered.
// NulByte (ISO 1745 only): the hit answer texts carry a NUL byte after their
// "=", as a damaged device or line might send.
enum class FaultKind { None, NoAnswer, Nak, BadBcc, ModbusException, Stale, DropWrite, NulByte };

struct CFault {
  FaultKind kind = FaultKind::None;
  int atRequest = 0;
  int exceptionCode = 6;  // for ModbusException
  // How far the fault reaches: NoAnswer, Nak and ModbusException hit the
  // requests K .. K+count-1; BadBcc corrupts the first count sendings of the
  // K-th request's answer (a NAK from the master asks for it again) on ISO
  // 1745, and the answers to K .. K+count-1 on Modbus, which repeats nothing.
  int count = 1;

  // Whether the fault reaches the request-th request.
  bool Hits(int request) const {
    return kind != FaultKind::None && request >= atRequest && request < atRequest + std::max(count, 1);
  }
  bool Hits(int request, FaultKind which) const { return kind == which && Hits(request); }
};

}  // namespace mu50
