/*
 * Pulls integers out of device answer texts shaped like "address=v1,v2,...". CScanner holds a
 * reference to the text and a position. Each function starts a scanner and chains SkipUntil,
 * Literal and Integer, stopping at the first step that fails. Literal and Integer move the
 * position only on success. GetSlotNumber and SetRequestAddress work on the string directly
 * instead.
 */
#include "project/AnswerValue.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>

namespace qt40::project {

namespace {

// A small scanner with the matching rules of the formats the device texts
// were made for: an integer skips leading white space and takes an optional
// sign; a literal character must match exactly. Locale-free.
class CScanner {
public:
  // Holds only a reference, so the scanner must not outlive the text.
  explicit CScanner(const std::string& text, size_t pos = 0) : m_text(text), m_pos(pos) {}

  // One or more characters other than stop.
  bool SkipUntil(char stop) {
    // Returns false when nothing was skipped, e.g. for "=5" at the start. If stop never occurs it
    // runs to the end and returns true, leaving the following Literal to fail.
    const size_t start = m_pos;
    while (m_pos < m_text.size() && m_text[m_pos] != stop) ++m_pos;
    return m_pos > start;
  }

  bool Literal(char c) {
    if (m_pos < m_text.size() && m_text[m_pos] == c) {
      ++m_pos;
      return true;
    }
    return false;
  }

  // Works on a local position and commits it only once digits are found, so a failed call leaves
  // the scanner where it was. For example, " -12," gives -12 with the position on the ','.
  std::optional<int> Integer() {
    size_t pos = m_pos;
    while (pos < m_text.size() && IsSpace(m_text[pos])) ++pos;
    bool negative = false;
    if (pos < m_text.size() && (m_text[pos] == '+' || m_text[pos] == '-')) {
      negative = m_text[pos] == '-';
      ++pos;
    }
    const size_t digits = pos;
    int64_t value = 0;
    while (pos < m_text.size() && m_text[pos] >= '0' && m_text[pos] <= '9') {
      // Saturates instead of wrapping: an absurd value stays absurd, not small.
      if (value < INT64_C(1) << 40) value = value * 10 + (m_text[pos] - '0');
      ++pos;
    }
    // A sign with no digits, as in "-,", yields nothing.
    if (pos == digits) return std::nullopt;
    m_pos = pos;
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
  }

private:
  static bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  }
  const std::string& m_text;
  size_t m_pos;
};

}  // namespace

int GetAnswerValue(const std::string& answer, const std::string& code) {
  // Takes the first match anywhere in the text, so code "A" also matches inside "BA=7" and gives
  // 7.
  const size_t at = answer.find(code + "=");
  if (at == std::string::npos) return 0;
  // Scanning starts right after the '='; for "X,1,B=  42" with code "B" the result is 42.
  CScanner scan(answer, at + code.size() + 1);
  return scan.Integer().value_or(0);
}

int GetValueAfterEquals(const std::string& answer, int fallback) {
  CScanner scan(answer);
  // At least one character must come before the '=', so "=5" gives fallback.
  if (!scan.SkipUntil('=') || !scan.Literal('=')) return fallback;
  return scan.Integer().value_or(fallback);
}

int GetSeventhValue(const std::string& answer) {
  CScanner scan(answer);
  if (!scan.SkipUntil('=') || !scan.Literal('=')) return 0;
  // Expects six integers, each followed by a comma; "A=1,2,3,4,5,6,77" gives 77, and any gap gives
  // 0.
  for (int i = 0; i < 6; ++i) {
    if (!scan.Integer() || !scan.Literal(',')) return 0;
  }
  return scan.Integer().value_or(0);
}

bool IsEmptyRecord(const std::string& answer) {
  CScanner scan(answer);
  std::optional<int> first;
  std::optional<int> second;
  // Expects the shape "addr,int,int=int,first,second". "B2,0,85=1,0,0" matches with first 0 and
  // second 0, so the result is true.
  if (scan.SkipUntil(',') && scan.Literal(',') && scan.Integer() && scan.Literal(',') &&
      scan.Integer() && scan.Literal('=') && scan.Integer() && scan.Literal(',')) {
    first = scan.Integer();
    if (first && scan.Literal(',')) second = scan.Integer();
  }
  // Missing values count as 0, so an answer that does not have this shape also counts as empty.
  return first.value_or(0) == 0 && second.value_or(0) == 0;
}

void SetRequestAddress(std::string& answer, const std::string& request) {
  const size_t at = answer.find('=');
  if (at == std::string::npos) return;
  // Answer "72,1=5" with request "72,2" becomes "72,2=5"; an answer without '=' is left as it is.
  answer.replace(0, at, request);
}

int GetSlotNumber(const std::string& text) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return 0;
  // Decimal digits with an optional sign, right after the comma.
  size_t pos = comma + 1;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  int value = 0;
  const char* first = text.data() + pos;
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(first, last, value);
  // No digits after the sign, or a value outside int, gives 0; ",abc" gives 0.
  if (ec != std::errc() || end == first) return 0;
  return negative ? -value : value;
}

}  // namespace qt40::project
