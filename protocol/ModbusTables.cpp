/*
 * Defines the register tables and the lookups that map a parameter to its Modbus register. A
 * device parameter is named by a text "code,block,index", which is parsed scanf-like and then
 * searched in DeviceRegisterTable. A block parameter is searched in BlockRegisterTable by code and
 * index, and the function block's index picks a band of 44 parameter numbers.
 */
#include "protocol/ModbusTables.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace {
// The -1 code marks an unmapped register; FindDeviceRegister tests for it explicitly, because a
// parsed code of -1 would otherwise match it.
constexpr CDeviceRegister kNone{-1, -1, -1};
// Code 0 marks a free slot; FindBlockRegister never matches it because codes below 1 are refused
// first.
constexpr CBlockRegister kFree{0, 0};
}  // namespace

const CDeviceRegister DeviceRegisterTable[kDeviceRegisterCount] = {
    {0x01, 0, 0}, {0x02, 0, 0}, kNone, kNone,                                    // 1..4
    {0x21, 0, 0}, {0x22, 0, 0}, {0x23, 0, 0}, {0x24, 0, 0},                      // 5..8
    {0x25, 0, 0}, {0x26, 0, 0}, {0x27, 0, 0}, {0x28, 0, 0},                      // 9..12
    kNone, kNone, kNone,                                                         // 13..15
    {0x21, 0, 3}, {0x22, 0, 3}, kNone, kNone,                                    // 16..19
    {0x21, 0, 4}, {0x22, 0, 4}, {0x23, 0, 4},                                    // 20..22
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,               // 23..31
    {0x21, 0, 1}, {0x22, 0, 1}, {0x23, 0, 1}, {0x24, 0, 1},                      // 32..35
    {0x25, 0, 1}, {0x26, 0, 1}, {0x27, 0, 1}, {0x28, 0, 1},                      // 36..39
    {0x21, 0, 6}, {0x22, 0, 6}, {0x23, 0, 6}, {0x24, 0, 6},                      // 40..43
    {0x25, 0, 6}, {0x26, 0, 6}, {0x27, 0, 6},                                    // 44..46
    kNone,                                                                       // 47
    {0x41, 0, 25}, {0x42, 0, 25}, {0x43, 0, 25}, {0x44, 0, 25},                  // 48..51
    {0x45, 0, 25}, {0x46, 0, 25}, {0x47, 0, 25}, {0x48, 0, 25},                  // 52..55
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,                      // 56..63
    {0x71, 0, 35}, {0x72, 0, 35}, {0x73, 0, 35}, {0x74, 0, 35}, {0x75, 0, 35},   // 64..68
    {0x76, 0, 35}, {0x77, 0, 35}, {0x78, 0, 35}, {0x79, 0, 35},                  // 69..72
    kNone,                                                                       // 73
};

const CBlockRegister BlockRegisterTable[kBlockRegisterCount] = {
    {0x01, 0}, {0x02, 0}, {0x01, 1}, {0x02, 1}, {0x01, 2},                       // 0..4
    kFree, kFree,                                                                // 5, 6
    {0x21, 0}, {0x22, 0}, {0x23, 0}, {0x24, 0}, {0x25, 0}, {0x26, 0}, {0x28, 0}, // 7..13
    kFree, kFree,                                                                // 14, 15
    {0x03, 0}, {0x04, 0}, {0x05, 0}, {0x06, 0}, {0x07, 0}, {0x08, 0}, {0x09, 0}, // 16..22
    {0x03, 1}, {0x05, 1}, {0x06, 1}, {0x07, 1},                                  // 23..26
    {0x31, 1}, {0x32, 1}, {0x35, 1}, {0x36, 1},                                  // 27..30
    {0x31, 2},                                                                   // 31
    {0x03, 2},                                                                   // 32
    {0x32, 2}, {0x33, 2}, {0x34, 2}, {0x35, 2},                                  // 33..36
    {0x36, 2}, {0x37, 2}, {0x38, 2}, {0x39, 2},                                  // 37..40
    kFree, kFree, kFree,                                                         // 41..43
};

namespace {

// One number in the manner of scanf: leading blanks, an optional sign, digits.
const char* ScanNumber(const char* p, const char* end, int base, long& value) {
  while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  // Sign is handled here because std::from_chars accepts neither leading blanks nor a '+'.
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // The 0x prefix is skipped only when a hex digit follows, so "0xg" reads as 0 and stops at the
  // 'x', as scanf would.
  if (base == 16 && end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      std::isxdigit(static_cast<unsigned char>(p[2])))
    p += 2;
  unsigned long magnitude = 0;
  auto [next, ec] = std::from_chars(p, end, magnitude, base);
  if (ec == std::errc::invalid_argument) return nullptr;
  // Out of range: scanf would store something; any value that matches no entry serves.
  if (ec == std::errc::result_out_of_range) magnitude = 0x7FFFFFFF;
  // Masking to 31 bits keeps the magnitude within a positive long; an overflow becomes 2147483647,
  // or -2147483647 with a minus sign.
  value = negative ? -static_cast<long>(magnitude & 0x7FFFFFFF) : static_cast<long>(magnitude & 0x7FFFFFFF);
  return next;
}

}  // namespace

int FindDeviceRegister(const char* command, int& code, int& block, int& index) {
  // Outputs are reset first so every early return leaves code -1, block 0 and index 0.
  code = -1;
  block = 0;
  index = 0;
  if (!command) return 0;
  const char* end = command + std::strlen(command);
  long c = 0, b = 0, i = 0;
  const char* p = ScanNumber(command, end, 16, c);
  // The comma must directly follow the number; the third number may be followed by anything.
  if (!p || p == end || *p != ',') return 0;
  p = ScanNumber(p + 1, end, 10, b);
  if (!p || p == end || *p != ',') return 0;
  p = ScanNumber(p + 1, end, 10, i);
  if (!p) return 0;
  code = static_cast<int>(c);
  block = static_cast<int>(b);
  index = static_cast<int>(i);
  // Example: "21,0,3" gives code 0x21, block 0 and index 3, which matches table position 15 and
  // returns register 16.
  if (block != 0) return 0;
  for (int pos = 0; pos < kDeviceRegisterCount; ++pos) {
    const CDeviceRegister& e = DeviceRegisterTable[pos];
    if (e.code != -1 && e.code == code && e.index == index) return pos + 1;
  }
  return 0;
}

int FindBlockRegister(int code, int index, int blockIndex) {
  // Any real result is at least 8 * 44 = 352, so 0 cannot be mistaken for a found parameter.
  if (code < 1 || code > 63) return 0;
  if (blockIndex < 0 || blockIndex >= kModbusBlockCount) return 0;
  // Example: code 0x22, index 0 and blockIndex 0 match i = 8, giving n = 8 * 44 + 8 = 360, whose
  // value lies in registers 33488 and 33489.
  for (int i = 0; i < kBlockRegisterCount; ++i) {
    if (BlockRegisterTable[i].code == code && BlockRegisterTable[i].index == index)
      return (blockIndex + 8) * kBlockRegisterCount + i;
  }
  return 0;
}
