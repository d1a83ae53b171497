#pragma once
// Reads one section of an ELF file (32 or 64 bit, little endian) through its
// section headers, without loading the file. Every offset and size is checked
// against the file's length.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qt40 {

enum : int {
  ELF_OK = 0,
  ELF_CANNOT_OPEN = -1,
  ELF_NOT_ELF = -2,      // not an ELF file, or its headers are damaged
  ELF_NO_SECTION = -3,   // no such section, or it holds no file bytes
};

// Whether every part of the file that its ELF headers name lies inside the
// file: the program headers and each segment's file bytes, the section
// headers and each section's bytes. A cut or damaged library that fails this
// would fault the dynamic loader (it maps what the headers claim).
bool ElfFitsFile(const std::string& path);

// Copies the bytes of the section called `name` into `out`.
int ReadElfSection(const std::string& path, std::string_view name, std::vector<uint8_t>& out);

}  // namespace qt40
