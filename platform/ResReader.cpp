/*
 * Implements the text-reading parts of CResReader and the UTF-8 helpers they share. UTF-16 units
 * pass through a small decoder that pairs surrogates and writes UTF-8 into the caller's string.
 */
#include "platform/ResReader.h"

namespace qt40 {

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // Example: U+00E9 gives 0xC3 (0xC0 | 0x03) and 0xA9 (0x80 | 0x29).
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

namespace {

// Decodes UTF-16 code units one by one; a lone surrogate becomes U+FFFD.
class CUtf16Decoder {
public:
  explicit CUtf16Decoder(std::string& out) : m_out(out) {}
  void Put(uint16_t unit) {
    // A held high surrogate combines with a low one: D83D then DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600. Any other unit first emits U+FFFD for the held surrogate and is then
    // handled on its own.
    if (m_nHigh != 0) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        AppendUtf8(m_out, 0x10000 + ((m_nHigh - 0xD800) << 10) + (unit - 0xDC00));
        m_nHigh = 0;
        return;
      }
      AppendUtf8(m_out, 0xFFFD);
      m_nHigh = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      m_nHigh = unit;
    } else {
      AppendUtf8(m_out, unit);
    }
  }
  void Finish() {
    if (m_nHigh != 0) AppendUtf8(m_out, 0xFFFD);
    m_nHigh = 0;
  }

private:
  std::string& m_out;
  uint32_t m_nHigh = 0;
};

}  // namespace

std::string CResReader::Utf16z() {
  std::string out;
  CUtf16Decoder dec(out);
  for (;;) {
    const uint16_t unit = Word();
    // A missing terminator fails the reader and drops the partial text.
    if (!m_bOk) return {};
    if (unit == 0) break;
    dec.Put(unit);
  }
  dec.Finish();
  return out;
}

std::string CResReader::Utf16n(size_t n) {
  // Checking n against the remaining units up front means the Word calls in the loop cannot fail.
  if (!m_bOk || n > (m_nSize - m_nPos) / 2) {
    Fail();
    return {};
  }
  std::string out;
  out.reserve(n);
  CUtf16Decoder dec(out);
  for (size_t i = 0; i < n; ++i) dec.Put(Word());
  dec.Finish();
  return out;
}

CResReader::SzOrOrd CResReader::NameOrOrdinal() {
  SzOrOrd r;
  const size_t start = m_nPos;
  const uint16_t first = Word();
  if (!m_bOk) return r;
  if (first == 0xFFFF) {
    r.isOrdinal = true;
    r.ordinal = Word();
  } else if (first != 0) {
    // Going back lets Utf16z read the first unit as part of the text. For 0x0000 the text stays
    // empty and the reader stays after that word.
    Seek(start);
    r.text = Utf16z();
  }
  return r;
}

}  // namespace qt40
