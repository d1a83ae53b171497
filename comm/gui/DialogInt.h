#pragma once
// The integer of a dialog's edit field, read the way the dialogs always have:
// leading blanks skipped, an optional sign, decimal digits, anything after
// the number ignored, at most 64 characters looked at.

#include <string>

inline constexpr unsigned kIdsEnterInteger = 61712;       // "Enter an integer."
inline constexpr unsigned kIdsEnterIntegerRange = 61714;  // "Enter an integer between %1 and %2."

// 0 with value set, kIdsEnterInteger when the text does not begin with an
// integer, kIdsEnterIntegerRange when the integer lies outside min..max
// (value is then left alone).
unsigned ParseDialogInt(const std::string& text, int minValue, int maxValue, int& value);
