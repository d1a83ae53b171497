// Writes the two data tables of a resource module:
//   OpVerCmp.bin  8192 bytes: 256 function types x 32 operating versions, the
//                 data revision of a function type in an operating version,
//                 0xFF where the table holds none.
//   OpVerInf.bin  81920 bytes: per function type and operating version a
//                 10-byte record (type, version, revision, flags, reserved).
//                 Carried for other tools; the program does not read it.
//
// Usage: MakeOpVerTables <output folder>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kTypes = 256;
constexpr int kVersions = 32;
constexpr uint8_t kNone = 0xFF;

struct TypeRange {
  int first;
  int last;
};

// One group of function types that share their revisions. Versions 1 to 9,
// 21 and 22 carry a revision; every other version has none.
struct RevisionGroup {
  std::vector<TypeRange> types;
  std::array<uint8_t, 9> v1to9;
  uint8_t v21;
  uint8_t v22;
};

// clang-format off
const std::vector<RevisionGroup> kGroups = {
  // function types                                              versions 1..9               21  22
  {{{0, 0}, {4, 4}, {23, 23}, {29, 29}, {95, 95}, {105, 108}, {111, 111}, {128, 255}},
                                                                 {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0,  0},
  {{{104, 104}},                                                 {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 21},
  {{{6, 7}, {26, 26}, {79, 79}, {109, 109}, {127, 127}},         {0, 0, 0, 0, 0, 0, 0, 0, 0}, 21, 21},
  {{{1, 1}, {3, 3}, {5, 5}, {8, 13}, {20, 21}, {25, 25}, {28, 28}, {30, 45}, {50, 55},
    {60, 75}, {80, 87}, {94, 94}, {100, 101}, {112, 114}, {116, 123}, {125, 126}},
                                                                 {1, 2, 2, 2, 2, 2, 2, 2, 2}, 21, 21},
  {{{2, 2}, {19, 19}, {22, 22}, {88, 89}, {92, 92}},             {0, 0, 0, 0, 0, 0, 0, 1, 1}, 21, 21},
  {{{14, 16}, {56, 59}},                                         {0, 0, 0, 0, 1, 1, 1, 1, 1}, 21, 21},
  {{{17, 17}},                                                   {0, 0, 0, 0, 1, 2, 3, 4, 4}, 21, 21},
  {{{18, 18}},                                                   {0, 0, 0, 0, 1, 2, 2, 2, 2}, 21, 21},
  {{{24, 24}, {27, 27}},                                         {1, 1, 2, 2, 3, 3, 3, 3, 3}, 21, 21},
  {{{46, 49}, {76, 78}},                                         {0, 0, 0, 0, 0, 1, 1, 1, 1}, 21, 21},
  {{{90, 91}},                                                   {1, 1, 1, 1, 1, 1, 2, 2, 2}, 21, 21},
  {{{93, 93}},                                                   {0, 0, 0, 0, 0, 0, 0, 0, 1}, 21, 21},
  {{{96, 97}, {99, 99}, {110, 110}, {115, 115}, {124, 124}},     {1, 1, 1, 1, 1, 1, 1, 1, 1}, 21, 21},
  {{{98, 98}, {102, 103}},                                       {0, 1, 1, 1, 1, 1, 1, 1, 1}, 21, 21},
};
// clang-format on

// Returns 0 and fills the table, or 1 when a type is missing or listed twice.
int BuildCompatibilityTable(std::vector<uint8_t>& table) {
  table.assign(kTypes * kVersions, kNone);
  std::array<int, kTypes> seen{};
  for (const RevisionGroup& group : kGroups) {
    for (const TypeRange& range : group.types) {
      for (int t = range.first; t <= range.last; ++t) {
        ++seen[t];
        uint8_t* row = &table[t * kVersions];
        for (int v = 1; v <= 9; ++v) row[v - 1] = group.v1to9[v - 1];
        row[21 - 1] = group.v21;
        row[22 - 1] = group.v22;
      }
    }
  }
  for (int t = 0; t < kTypes; ++t) {
    if (seen[t] != 1) {
      std::fprintf(stderr, "function type %d is listed %d times\n", t, seen[t]);
      return 1;
    }
  }
  return 0;
}

std::vector<uint8_t> BuildInfoTable(const std::vector<uint8_t>& compat) {
  constexpr int kRecord = 10;
  std::vector<uint8_t> info(kTypes * kVersions * kRecord, 0);
  for (int t = 0; t < kTypes; ++t) {
    for (int v = 1; v <= kVersions; ++v) {
      uint8_t* rec = &info[(t * kVersions + (v - 1)) * kRecord];
      const uint8_t revision = compat[t * kVersions + (v - 1)];
      rec[0] = static_cast<uint8_t>(t);
      rec[1] = static_cast<uint8_t>(v);
      rec[2] = revision;
      rec[3] = revision == kNone ? 0 : 1;  // 1: the version knows the type
    }
  }
  return info;
}

int WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    return 1;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) {
    std::fprintf(stderr, "%s: write failed\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<uint8_t> compat;
  if (BuildCompatibilityTable(compat) != 0) return 1;
  if (WriteFile(dir + "/OpVerCmp.bin", compat) != 0) return 1;
  return WriteFile(dir + "/OpVerInf.bin", BuildInfoTable(compat));
}
