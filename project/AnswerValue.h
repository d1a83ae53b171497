#pragma once
// Reading values out of device answer texts, locale-free.

#include <string>

namespace qt40::project {

// The decimal integer right after the first occurrence of code + "=" in the
// answer (leading blanks skipped, optional sign); 0 when there is none.
int GetAnswerValue(const std::string& answer, const std::string& code);

// The integer after the first "=" (text before it required); fallback when none.
int GetValueAfterEquals(const std::string& answer, int fallback = 0);
// The seventh integer after the first "=": the next occupied slot that a
// device reports for an empty one; 0 when there is none.
int GetSeventhValue(const std::string& answer);
// True when the answer holds no data: its two values after the first one
// behind "=" are both 0 or missing.
bool IsEmptyRecord(const std::string& answer);
// Replaces everything before the first "=" with the request text.
void SetRequestAddress(std::string& answer, const std::string& request);
// The integer right after the first "," (0 when none).
int GetSlotNumber(const std::string& text);

}  // namespace qt40::project
