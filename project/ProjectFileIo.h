#pragma once
// Whole project files on disk. Each returns 0 or the string id of the message
// that tells the user what went wrong:
//   IDS_FILE_ERROR_BASE + file cause  the file cannot be opened or created
//                                     (%1 = the path)
//   IDS_INVALID_FORMAT                "Unexpected file format." (foreign
//                                     signature, cut file, bad
//                                     index/class/schema)
//   IDS_FAILED_TO_OPEN_DOC /          other read / write errors
//   IDS_FAILED_TO_SAVE_DOC

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "resources/QT40Ids.h"

namespace qt40::project {

class CMU50Project;

// A 0-byte file reads nothing and succeeds (projectValid unchanged). On a
// failure while reading, the fields read so far keep their new values; the
// caller resets its document.
unsigned LoadProjectFile(const std::string& path, CMU50Project& project, int& projectValid);
// Writes through a temporary file: an existing file stays byte-identical when
// anything fails. Only a regular file is replaced (a link is followed);
// without replace an existing file, also one that appears meanwhile, fails
// with the generic file text.
unsigned SaveProjectFile(const std::string& path, CMU50Project& project, int& projectValid, bool replace = true);

// The bytes of a project file, read whole: 0, IDS_FILE_ERROR_BASE + file
// cause, or IDS_INVALID_FORMAT for a file larger than any project (or an
// endless one) or one whose first bytes are no project signature (the rest
// is not read then). Anything but a regular file is refused unread.
unsigned ReadProjectFileBytes(const std::string& path, std::vector<uint8_t>& bytes);

// The same on bytes in memory (an empty buffer reads nothing).
unsigned ReadProjectBytes(std::span<const uint8_t> bytes, CMU50Project& project, int& projectValid);
unsigned WriteProjectBytes(std::vector<uint8_t>& bytes, CMU50Project& project, int& projectValid);

}  // namespace qt40::project
