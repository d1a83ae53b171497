#pragma once
// Reads one section of an ELF file (little endian) through its section
// headers, from the file alone: nothing of it is loaded, mapped or run. Every
// offset and size is checked against the file's length.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qt40 {

enum : int {
  ELF_OK = 0,
  ELF_CANNOT_OPEN = -1,  // missing, unreadable or no regular file
  ELF_NOT_ELF = -2,      // not an ELF file of the kind asked for, or its headers are damaged
  ELF_NO_SECTION = -3,   // no such section, or it holds no file bytes
};

// What a file must be for its section to be read.
enum class EElfFile {
  // Any ELF file of 32 or 64 bits (the program file itself).
  Any,
  // A shared object of this build's machine and word size whose ELF,
  // program and section headers, segments and sections all lie inside the
  // file (a resource module).
  SharedObjectOfThisMachine,
};

// Copies the bytes of the section called `name` into `out`.
int ReadElfSection(const std::string& path, std::string_view name, std::vector<uint8_t>& out,
                   EElfFile kind = EElfFile::Any);

}  // namespace qt40
