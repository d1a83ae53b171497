#pragma once
// The steps of each device command with their share of the whole, for the
// one percentage the terminal shows (the window shows each step's own).

#include <vector>

#include "cli/TerminalFrontEnd.h"

namespace qt40::cli {

// Identity read, then the engineering: upload and verify.
std::vector<CProgressPhase> UploadPhases();
// Identity read, download, identity read again; with verify the upload's
// steps follow.
std::vector<CProgressPhase> DownloadPhases(bool verify);

}  // namespace qt40::cli
