#pragma once
// The reversible scrambling of every text a project file stores. It keeps the
// length and the lowest bit of each character; applied twice it gives the
// text back, because every row of the table is its own inverse.

#include <cstdint>
#include <string>

namespace qt40::project {

// 64 rows of 128 values 0..127; part of the stored format, never change it.
extern const uint8_t ScrambleTable[64][128];

void ScrambleText(std::string& text);

}  // namespace qt40::project
