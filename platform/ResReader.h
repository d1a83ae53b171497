#pragma once
// Bounds-checked little-endian reading of resource data. Every read reports
// failure instead of touching bytes outside the span; after a failed read the
// reader stays failed, so a parser may check once at the end of a record.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qt40 {

class CResReader {
public:
  CResReader(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}

  bool Ok() const { return m_bOk; }
  size_t Pos() const { return m_nPos; }
  size_t Size() const { return m_nSize; }
  size_t Remaining() const { return m_bOk ? m_nSize - m_nPos : 0; }
  const uint8_t* Here() const { return m_pData + m_nPos; }

  bool Skip(size_t n) {
    if (!m_bOk || n > m_nSize - m_nPos) return Fail();
    m_nPos += n;
    return true;
  }
  bool Seek(size_t pos) {
    if (!m_bOk || pos > m_nSize) return Fail();
    m_nPos = pos;
    return true;
  }
  // Moves to the next multiple of 4 (counted from the start of the span).
  bool AlignDword() {
    const size_t aligned = (m_nPos + 3) & ~size_t{3};
    if (aligned > m_nSize) {
      // Padding at the very end of the data may be cut off.
      m_nPos = m_nSize;
      return m_bOk;
    }
    m_nPos = aligned;
    return m_bOk;
  }

  uint8_t Byte() {
    if (!m_bOk || m_nSize - m_nPos < 1) return Fail(), 0;
    return m_pData[m_nPos++];
  }
  uint16_t Word() {
    if (!m_bOk || m_nSize - m_nPos < 2) return Fail(), 0;
    const uint16_t v = static_cast<uint16_t>(m_pData[m_nPos] | (m_pData[m_nPos + 1] << 8));
    m_nPos += 2;
    return v;
  }
  int16_t Short() { return static_cast<int16_t>(Word()); }
  uint32_t Dword() {
    const uint32_t lo = Word();
    const uint32_t hi = Word();
    return lo | (hi << 16);
  }

  // A zero-terminated UTF-16 text, converted to UTF-8.
  std::string Utf16z();
  // A counted UTF-16 text of n code units, converted to UTF-8.
  std::string Utf16n(size_t n);
  // A name or number: 0xFFFF + WORD gives a number, 0x0000 an empty text,
  // anything else starts a zero-terminated UTF-16 text.
  struct SzOrOrd {
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::string text;
  };
  SzOrOrd NameOrOrdinal();

private:
  bool Fail() {
    m_bOk = false;
    return false;
  }
  const uint8_t* m_pData;
  size_t m_nSize;
  size_t m_nPos = 0;
  bool m_bOk = true;
};

// Appends one code point as UTF-8 (U+FFFD for a value outside Unicode).
void AppendUtf8(std::string& out, uint32_t cp);

// ASCII upper case, for names compared without regard to case.
std::string UpperAscii(std::string_view s);

}  // namespace qt40
