/*
 * Reads and writes whole files as raw bytes, gives tests a temporary folder that its destructor
 * deletes, and builds .res images in memory. MakeRes writes one opening entry with numeric type
 * and name 0 and no data, then one entry per definition, each made by PutEntry. PutEntry builds
 * the entry header in its own buffer so that its length is known before the two size fields that
 * lead the entry. Every multi-byte value goes out low byte first through PutWord and PutDword.
 */
#include "ResTestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qt40::test {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector, and no error is reported.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

CTempDir::CTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qt40res.XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the string's own buffer, so the path is only read after it
  // succeeds; on failure the constructor throws and no CTempDir exists.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

CTempDir::~CTempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(m_path, ec);
}

namespace {

void PutWord(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low word first, so 0x12345678 is written as 78 56 34 12.
void PutDword(std::vector<uint8_t>& out, uint32_t v) {
  PutWord(out, static_cast<uint16_t>(v));
  PutWord(out, static_cast<uint16_t>(v >> 16));
}

void PutId(std::vector<uint8_t>& out, const CResId& id) {
  if (id.isNumber) {
    PutWord(out, 0xFFFF);
    PutWord(out, id.number);
    return;
  }
  // Going through uint8_t keeps chars above 0x7F at 0x80..0xFF instead of sign-extending them; the
  // name ends with a zero word.
  for (char c : id.text) PutWord(out, static_cast<uint8_t>(c));
  PutWord(out, 0);
}

void PutEntry(std::vector<uint8_t>& out, const CResId& type, const CResId& name,
              const std::vector<uint8_t>& data) {
  std::vector<uint8_t> header;
  PutId(header, type);
  PutId(header, name);
  while (header.size() % 4) header.push_back(0);
  // The ids are padded to a multiple of 4 just above: a text id "AB" (6 bytes) plus a numeric id
  // (4) makes 10, padded to 12.
  PutDword(header, 0);       // data version
  PutWord(header, 0x1030);   // memory flags
  PutWord(header, 0x0407);   // language
  PutDword(header, 0);       // version
  PutDword(header, 0);       // characteristics
  PutDword(out, static_cast<uint32_t>(data.size()));
  // The header size counts these two size dwords too: two numeric ids give 8 + 16 = 24, so 32 is
  // written.
  PutDword(out, static_cast<uint32_t>(header.size() + 8));
  out.insert(out.end(), header.begin(), header.end());
  // The data is followed by padding to 4 bytes, so the next entry starts aligned.
  out.insert(out.end(), data.begin(), data.end());
  while (out.size() % 4) out.push_back(0);
}

}  // namespace

std::vector<uint8_t> MakeRes(const std::vector<CResEntryDef>& entries) {
  std::vector<uint8_t> out;
  PutEntry(out, CResId(uint16_t{0}), CResId(uint16_t{0}), {});
  for (const auto& e : entries) PutEntry(out, e.type, e.name, e.data);
  return out;
}

}  // namespace qt40::test
