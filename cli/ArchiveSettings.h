#pragma once
// The engineering archive as the settings name it, section [Archive] of the
// settings file qt40 shares with the desktop program:
//   Folder=PATH         backup and download keep versions there without --archive
//   StripPasswords=1    as --strip-passwords
//   Push=REMOTE         as --push

#include <string>

#include "cli/Commands.h"

namespace qt40::cli {

// Fills what the options leave open from the settings.
void ApplyArchiveSettings(CArchiveOptions& options);

// The archive a reading command uses: the one given, else the one of the
// settings, else $XDG_DATA_HOME/qt40/archive.
std::string ArchiveFolderToRead(const std::string& given);

}  // namespace qt40::cli
