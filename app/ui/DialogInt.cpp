/*
 * Reads the integer at the start of an edit field's text and checks it against a range, returning
 * 0 or the string id of the message to show.
 */
#include "app/ui/DialogInt.h"

#include <charconv>
#include <cstddef>

unsigned ParseDialogInt(const std::string& text, int minValue, int maxValue, int& value) {
  // Anything past 64 characters is never read, so a longer run of digits is cut there.
  const std::string head = text.substr(0, 64);
  size_t pos = 0;
  // The blanks skipped are the space and the characters tab through carriage return.
  while (pos < head.size() && (head[pos] == ' ' || (head[pos] >= '\t' && head[pos] <= '\r')))
    ++pos;
  bool negative = false;
  if (pos < head.size() && (head[pos] == '+' || head[pos] == '-')) {
    negative = head[pos] == '-';
    ++pos;
  }
  const char* first = head.data() + pos;
  const char* last = head.data() + head.size();
  // A digit must follow the sign at once, so "- 5" and a lone "+" both fail.
  if (first == last || *first < '0' || *first > '9') return IDS_ENTER_INTEGER;

  long long number = 0;
  auto [end, ec] = std::from_chars(first, last, number);
  // A number too long for any integer is still a number, only out of range.
  if (ec == std::errc::result_out_of_range) return IDS_ENTER_INTEGER_RANGE;
  (void)end;
  if (negative) number = -number;
  // With the range 1..10, "7abc" gives 7, while "12abc" gives the range message.
  if (number < minValue || number > maxValue) return IDS_ENTER_INTEGER_RANGE;
  value = static_cast<int>(number);
  return 0;
}
