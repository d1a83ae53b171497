// The answer reader on arbitrary bytes: the first byte sets the text limit,
// the second how the rest is split; one reader fed in pieces must find what
// a reader fed byte by byte finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "drivers/link/IsoFrame.h"

namespace {

using qt40::CIsoFrameReader;

struct CUnit {
  CIsoFrameReader::Result result;
  std::string text;
  bool bccOk;
  bool operator==(const CUnit&) const = default;
};

std::vector<CUnit> Read(const uint8_t* data, size_t size, size_t maxText, size_t piece) {
  CIsoFrameReader reader(maxText);
  std::vector<CUnit> units;
  for (size_t at = 0; at < size;) {
    size_t end = std::min(size, at + piece);
    while (at < end) {
      size_t used = 0;
      auto result = reader.Feed(data + at, end - at, &used);
      if (used == 0 && result == CIsoFrameReader::Result::Incomplete) std::abort();
      at += used;
      if (result != CIsoFrameReader::Result::Incomplete) {
        if (reader.Text().size() > maxText) std::abort();
        units.push_back({result, reader.Text(), reader.BccOk()});
      }
    }
  }
  return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t maxText = data[0] % 64;
  size_t piece = data[1] % 16 + 1;
  data += 2;
  size -= 2;
  if (Read(data, size, maxText, piece) != Read(data, size, maxText, 1)) std::abort();
  return 0;
}
