#pragma once
// The byte-level encoding of project files: little-endian integers, words,
// counts and length-prefixed strings. Storing appends to an owned buffer;
// loading reads from a buffer the caller keeps alive. The archive is the one
// place of the program that throws: a damaged or cut file ends the read with
// a CArchiveException, never with a read outside the buffer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qt40::project {

class CArchiveException {
public:
  enum Cause { none = 0, generic = 1, readOnly = 2, endOfFile = 3, writeOnly = 4,
               badIndex = 5, badClass = 6, badSchema = 7 };
  explicit CArchiveException(Cause cause) : m_cause(cause) {}
  Cause m_cause;
};

class CArchive {
public:
  enum Mode { load, store };

  // A storing archive over an empty buffer.
  CArchive();
  // A loading archive over bytes that must outlive it.
  explicit CArchive(std::span<const uint8_t> bytes);

  bool IsLoading() const { return m_bLoading; }
  bool IsStoring() const { return !m_bLoading; }

  // Storing: what has been written so far.
  const std::vector<uint8_t>& Buffer() const { return m_buffer; }
  // Loading: bytes not read yet.
  size_t Remaining() const { return m_input.size() - m_nPos; }

  void WriteByte(uint8_t value);
  void WriteWord(uint16_t value);
  void WriteInt(int32_t value);
  void WriteDWord(uint32_t value);
  // A word below 0xFFFF, else 0xFFFF and a 4-byte count.
  void WriteCount(uint32_t count);
  // Always 8-bit characters, with the shortest length prefix.
  void WriteString(const std::string& text);
  // A byte-array record: count, then the bytes.
  void WriteByteArray(const std::vector<uint8_t>& bytes);

  uint8_t ReadByte();
  uint16_t ReadWord();
  int32_t ReadInt();
  uint32_t ReadDWord();
  uint32_t ReadCount();
  // Accepts every length-prefix form, including strings of 16-bit characters,
  // which are brought to 8 bits: Latin-1 where the character fits, '?' where not.
  std::string ReadString();
  std::vector<uint8_t> ReadByteArray();

private:
  void Need(uint64_t bytes) const;  // throws endOfFile when fewer are left
  uint64_t ReadStringLength(bool& wide);

  bool m_bLoading;
  std::vector<uint8_t> m_buffer;
  std::span<const uint8_t> m_input;
  size_t m_nPos = 0;
};

}  // namespace qt40::project
