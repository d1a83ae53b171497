#pragma once
// The integer of a dialog's edit field, read the way the dialogs always have:
// leading blanks skipped, an optional sign, decimal digits, anything after
// the number ignored, at most 64 characters looked at.

#include <string>

#include "resources/QT40Ids.h"

// 0 with value set, IDS_ENTER_INTEGER ("Enter an integer.") when the text does
// not begin with an integer, IDS_ENTER_INTEGER_RANGE ("Enter an integer
// between %1 and %2.") when the integer lies outside min..max (value is then
// left alone).
unsigned ParseDialogInt(const std::string& text, int minValue, int maxValue, int& value);
