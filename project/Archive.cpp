/*
 * A two-way binary archive. Loading reads from a borrowed span through the cursor m_nPos, and
 * storing appends to m_buffer. Wider values are built from bytes, low byte first, so every read
 * passes ReadByte's mode and bounds check and every write passes WriteByte's mode check. Counts
 * and string lengths use growing prefixes, where an all-ones value marks that the next wider field
 * follows. Any violation throws a CArchiveException.
 */
#include "project/Archive.h"

#include <limits>

namespace qt40::project {

CArchive::CArchive() : m_bLoading(false) {}

CArchive::CArchive(std::span<const uint8_t> bytes) : m_bLoading(true), m_input(bytes) {}

void CArchive::Need(uint64_t bytes) const {
  // Remaining is widened to 64 bits for the comparison, so a huge length read from a file cannot
  // wrap.
  if (bytes > Remaining()) throw CArchiveException(CArchiveException::endOfFile);
}

void CArchive::WriteByte(uint8_t value) {
  if (m_bLoading) throw CArchiveException(CArchiveException::readOnly);
  m_buffer.push_back(value);
}

void CArchive::WriteWord(uint16_t value) {
  // Little-endian: 0x1234 is written as 34 12.
  WriteByte(static_cast<uint8_t>(value));
  WriteByte(static_cast<uint8_t>(value >> 8));
}

void CArchive::WriteDWord(uint32_t value) {
  WriteWord(static_cast<uint16_t>(value));
  WriteWord(static_cast<uint16_t>(value >> 16));
}

void CArchive::WriteInt(int32_t value) { WriteDWord(static_cast<uint32_t>(value)); }

void CArchive::WriteCount(uint32_t count) {
  // 0xFFFF is reserved as the marker, so 65535 takes the long form FF FF FF FF 00 00.
  if (count < 0xFFFF) {
    WriteWord(static_cast<uint16_t>(count));
  } else {
    WriteWord(0xFFFF);
    WriteDWord(count);
  }
}

void CArchive::WriteString(const std::string& text) {
  const size_t length = text.size();
  // Rejected before anything is written, so the buffer stays unchanged.
  if (length > std::numeric_limits<int32_t>::max()) {
    throw CArchiveException(CArchiveException::generic);
  }
  // Length 254 takes one byte and 255 takes FF plus a word. Word 0xFFFE marks a wide string and
  // 0xFFFF a dword, so lengths from 65534 up use FF FF FF and a dword.
  if (length < 0xFF) {
    WriteByte(static_cast<uint8_t>(length));
  } else if (length < 0xFFFE) {
    WriteByte(0xFF);
    WriteWord(static_cast<uint16_t>(length));
  } else {
    WriteByte(0xFF);
    WriteWord(0xFFFF);
    WriteDWord(static_cast<uint32_t>(length));
  }
  // The mode was already checked by the prefix writes through WriteByte.
  m_buffer.insert(m_buffer.end(), text.begin(), text.end());
}

void CArchive::WriteByteArray(const std::vector<uint8_t>& bytes) {
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
    throw CArchiveException(CArchiveException::generic);
  }
  WriteCount(static_cast<uint32_t>(bytes.size()));
  if (m_bLoading) throw CArchiveException(CArchiveException::readOnly);
  m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

uint8_t CArchive::ReadByte() {
  if (!m_bLoading) throw CArchiveException(CArchiveException::writeOnly);
  Need(1);
  // Need(1) guarantees that m_nPos is inside the span.
  return m_input[m_nPos++];
}

uint16_t CArchive::ReadWord() {
  uint16_t low = ReadByte();
  // The low byte is read in its own statement so that the two reads happen in order.
  return static_cast<uint16_t>(low | (ReadByte() << 8));
}

uint32_t CArchive::ReadDWord() {
  uint32_t low = ReadWord();
  return low | (static_cast<uint32_t>(ReadWord()) << 16);
}

int32_t CArchive::ReadInt() { return static_cast<int32_t>(ReadDWord()); }

uint32_t CArchive::ReadCount() {
  uint16_t word = ReadWord();
  return word != 0xFFFF ? word : ReadDWord();
}

uint64_t CArchive::ReadStringLength(bool& wide) {
  wide = false;
  uint8_t byte = ReadByte();
  // A first byte below FF is the length itself, e.g. 05 gives 5.
  if (byte < 0xFF) return byte;
  uint16_t word = ReadWord();
  // The bytes FF FE FF 03 read as a wide string of 3 characters, since the length prefix starts
  // over after the marker.
  if (word == 0xFFFE) {
    // A string of 16-bit characters; its length prefix follows anew.
    wide = true;
    byte = ReadByte();
    if (byte < 0xFF) return byte;
    word = ReadWord();
  }
  // Each all-ones field escalates: word, then dword, then a 64-bit length capped at the int32
  // maximum.
  if (word < 0xFFFF) return word;
  uint32_t dword = ReadDWord();
  if (dword < 0xFFFFFFFFu) return dword;
  uint64_t low = ReadDWord();
  uint64_t qword = low | (static_cast<uint64_t>(ReadDWord()) << 32);
  if (qword > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    throw CArchiveException(CArchiveException::generic);
  }
  return qword;
}

std::string CArchive::ReadString() {
  bool wide = false;
  const uint64_t length = ReadStringLength(wide);
  // Checked against what is left before anything is allocated.
  Need(wide ? length * 2 : length);
  const auto* data = m_input.data() + m_nPos;
  std::string text;
  if (!wide) {
    text.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    m_nPos += static_cast<size_t>(length);
    return text;
  }
  text.resize(static_cast<size_t>(length));
  for (size_t i = 0; i < length; ++i) {
    // A little-endian 16-bit unit: 0x00E9 is kept as byte 0xE9, while 0x20AC becomes '?'.
    const unsigned unit = data[2 * i] | (data[2 * i + 1] << 8);
    text[i] = unit < 0x100 ? static_cast<char>(unit) : '?';
  }
  m_nPos += static_cast<size_t>(length * 2);
  return text;
}

std::vector<uint8_t> CArchive::ReadByteArray() {
  const uint32_t count = ReadCount();
  // The bounds are checked before the vector is built from the span.
  Need(count);
  const auto* data = m_input.data() + m_nPos;
  std::vector<uint8_t> bytes(data, data + count);
  m_nPos += count;
  return bytes;
}

}  // namespace qt40::project
