#pragma once
// The project file envelope: a version signature ("QT40-V1.0", or "QT40-V1.1"
// followed by the same-password flag), then the record of a device's
// engineering as a file keeps it (a device record's file project).

#include <cstdint>
#include <span>

#include "project/Archive.h"

namespace qt40::project {

class CMU50Project;

// Reads or writes as the archive says. Sets projectValid to 1 when the run
// completes; a foreign signature sets it to 0 and throws endOfFile.
// Throws CArchiveException on damaged data.
void SerializeProjectFile(CArchive& ar, CMU50Project& project, int& projectValid);

// Whether a file that begins with start may be a project file: false only
// when its first bytes are enough to tell another kind of file.
bool MayBeProjectFile(std::span<const uint8_t> start);

}  // namespace qt40::project
