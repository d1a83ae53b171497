/*
 * Converts 8-bit device texts for output: it escapes them for a terminal, converts Latin-1 to
 * UTF-8, checks UTF-8 and renders trace frames with the password masked. The Latin-1 conversion
 * relies on each byte value being the code point U+0000–U+00FF, which never needs more than two
 * UTF-8 bytes.
 */
#include "fleet/TextEscape.h"

namespace qt40::fleet {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Writes two uppercase hex digits, high nibble first, so 0x1B becomes "1B".
void AppendHexByte(std::string& out, unsigned char c) {
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

// Meant for c >= 0x80. For 0xE9, 0xC0|3 gives 0xC3 and 0x80|0x29 gives 0xA9, so the output is C3
// A9.
void AppendUtf8Latin1(std::string& out, unsigned char c) {
  out += static_cast<char>(0xC0 | (c >> 6));
  out += static_cast<char>(0x80 | (c & 0x3F));
}

}  // namespace

std::string EscapeDeviceText(const std::string& latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char ch : latin1) {
    auto c = static_cast<unsigned char>(ch);
    // Doubling the backslash keeps a literal "\x" in the text apart from the escapes this function
    // writes.
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      // C0 controls, DEL and C1 (0x80–0x9F) become \xNN, so ESC (0x1B) is written as "\x1B".
      out += "\\x";
      AppendHexByte(out, c);
    } else if (c >= 0xA0) {
      // Printable Latin-1 from 0xA0 up becomes two UTF-8 bytes; printable ASCII passes through
      // unchanged.
      AppendUtf8Latin1(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Latin1ToUtf8(const std::string& latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char ch : latin1) {
    auto c = static_cast<unsigned char>(ch);
    // Unlike EscapeDeviceText, control bytes pass through unchanged, and C1 bytes become UTF-8
    // like any other byte of 0x80 or more.
    if (c >= 0x80)
      AppendUtf8Latin1(out, c);
    else
      out += ch;
  }
  return out;
}

bool IsValidUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    unsigned long cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      // A continuation byte (0x80–0xBF) in lead position, or a byte from 0xF8 up, is rejected.
      return false;
    }
    // All of the continuation bytes must exist. A lone "C3" at the end gives i=0, extra=1 and size
    // 1, so it is rejected.
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The minimum per length rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    // Values above U+10FFFF and the surrogates D800–DFFF fail too.
    static constexpr unsigned long kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

namespace {

// Where the password of "B2,0,80=0,0,1,<16>" or "B2,0,81=..." begins in a
// frame (Modbus pads the index to "080"/"081"); npos when there is none.
size_t PasswordStart(const std::string& frame, size_t from) {
  for (size_t at = frame.find("B2,0,", from); at != std::string::npos;
       at = frame.find("B2,0,", at + 1)) {
    // Leading zeros are skipped, so "B2,0,80" and "B2,0,080" both reach the index digits.
    size_t i = at + 5;
    while (i < frame.size() && frame[i] == '0') ++i;
    if (frame.compare(i, 2, "80") != 0 && frame.compare(i, 2, "81") != 0) continue;
    // Returns the offset just past "=0,0,1,", which is 2 index characters plus 7.
    if (frame.compare(i + 2, 7, "=0,0,1,") == 0) return i + 9;
  }
  return std::string::npos;
}

}  // namespace

std::string FormatFrameBytes(const uint8_t* raw, size_t count) {
  std::string masked(reinterpret_cast<const char*>(raw), count);
  // Each new search starts at the previous password's start, past its "B2,0," prefix, so the loop
  // always moves forward.
  for (size_t start = PasswordStart(masked, 0); start != std::string::npos;
       start = PasswordStart(masked, start)) {
    // Masks at most 16 characters and stops at the first control byte, so the frame's end bytes
    // stay visible. The mask is applied to a copy, and the caller's bytes are left alone.
    for (size_t i = start; i < masked.size() && i < start + 16 && masked[i] >= 0x20; ++i)
      masked[i] = '*';
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(masked.data());
  std::string out;
  out.reserve(count + 8);
  for (size_t i = 0; i < count; ++i) {
    unsigned char c = bytes[i];
    // '<' itself is written as <3C>, so every '<' in the output opens a hex escape.
    if (c >= 0x20 && c < 0x7F && c != '<') {
      out += static_cast<char>(c);
    } else {
      out += '<';
      AppendHexByte(out, c);
      out += '>';
    }
  }
  return out;
}

}  // namespace qt40::fleet
