// Feeds arbitrary line bytes to the RTU frame reader of both sides, in pieces
// whose sizes come from the input too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "protocol/RtuFrame.h"

namespace {

// The first piece size comes from data[0] (1 to 7 bytes), and later sizes cycle as piece%5+1. For
// example, 7 goes to 3, 4, 5, 1, 2 and then back to 3.
void Run(qt40::ERtuSide side, const uint8_t* data, size_t size) {
  qt40::CRtuFrameReader reader(side);
  size_t at = 0;
  size_t piece = size > 0 ? (data[0] % 7) + 1 : 1;
  while (at < size) {
    const size_t count = piece < size - at ? piece : size - at;
    const size_t taken = reader.Feed(data + at, count);
    // The reader may take fewer bytes than it is offered, but never more.
    if (taken > count) abort();
    at += taken;
    const auto& frame = reader.Frame();
    if (frame.size() > 264) abort();
    switch (reader.State()) {
      case qt40::CRtuFrameReader::EState::Collecting:
        // While collecting, the whole piece must have been taken and the reader must still want
        // bytes.
        if (taken != count || reader.Needed() == 0) abort();
        break;
      case qt40::CRtuFrameReader::EState::Complete: {
        // A complete frame must be at least 4 bytes long and end with the CRC of the bytes before
        // it, low byte first.
        const uint16_t crc = qt40::RtuCrc(frame.data(), frame.size() - 2);
        if (frame.size() < 4 || frame[frame.size() - 2] != (crc & 0xFF) || frame.back() != (crc >> 8)) abort();
        // Every verdict is followed by a reset, so the next bytes start a fresh frame.
        reader.Reset();
        break;
      }
      case qt40::CRtuFrameReader::EState::BadCrc:
      case qt40::CRtuFrameReader::EState::BadFrame:
        reader.Reset();
        break;
    }
    piece = piece % 5 + 1;
  }
}

}  // namespace

// The same bytes go through the reader of each side.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Run(qt40::ERtuSide::Request, data, size);
  Run(qt40::ERtuSide::Answer, data, size);
  return 0;
}
