#include "project/ScrambleText.h"

namespace qt40::project {

void ScrambleText(std::string& text) {
  const size_t n = text.size();
  // The checksum rests on the lowest bits only, which the transform keeps,
  // so the same rows are chosen when it is applied to its own output.
  unsigned sum = 0;
  for (size_t start = 0; start < n; start += 8) {
    unsigned group = 0;
    for (size_t j = start; j < n && j < start + 8; ++j) {
      group = (group << 1) | (static_cast<unsigned char>(text[j]) & 1u);
    }
    sum = (sum + group) & 0xFF;
  }
  for (size_t j = 0; j < n; ++j) {
    const unsigned k = ScrambleTable[j % 64][(j % 126) + 2];
    const unsigned row = (7 * k + 11 * (sum + 13) + 3 * static_cast<unsigned>(n % 64)) % 64;
    const unsigned c = static_cast<unsigned char>(text[j]);
    text[j] = static_cast<char>((2 * ScrambleTable[row][c / 2] + (c % 2)) & 0xFF);
  }
}

}  // namespace qt40::project
