#pragma once
// Which device values have a Modbus register: the device-level integer
// parameters (registers 1..73) and the floating-point parameters of function
// blocks (from register 32768 on). The channel's mapping and the simulated
// device read the same tables.

#include <cstdint>

struct CDeviceRegister {
  int16_t code;
  int16_t block;
  int16_t index;
};

struct CBlockRegister {
  int16_t code;
  int16_t index;
};

inline constexpr int kDeviceRegisterCount = 73;
inline constexpr int kBlockRegisterCount = 44;
inline constexpr int kModbusBlockCount = 30;       // block indexes 0..29
inline constexpr uint32_t kFloatRegisterBase = 32768;

// Position p (1-based) is register p; empty entries are -1, -1, -1.
extern const CDeviceRegister DeviceRegisterTable[kDeviceRegisterCount];
// Position i (0-based); empty entries are 0, 0.
extern const CBlockRegister BlockRegisterTable[kBlockRegisterCount];

// Reads "%x,%d,%d" from command into code, block, index (code -1 when the
// three numbers are not there) and gives the register of the first device
// entry with that code and index when the block is 0; else 0.
int FindDeviceRegister(const char* command, int& code, int& block, int& index);

// The parameter number n = (blockIndex + 8) * 44 + i of the first block entry
// i with that code and index; 0 when there is none, the code lies outside
// 1..63 or blockIndex outside 0..29. Its value lives in the two registers
// from 32768 + 2n on.
int FindBlockRegister(int code, int index, int blockIndex);
