/*
 * Gives the steps of each device command as a label with the start and end percent it covers of
 * the whole run. The labels come from the resources, with English text as the fallback.
 */
#include "cli/ProgressPhases.h"

#include "cli/CliRuntime.h"
#include "resources/QT40Ids.h"

namespace qt40::cli {
namespace {

std::string Info() { return ResText(IDS_STATUS_UPLOAD_INFO, "Upload info..."); }
std::string Structure() { return ResText(IDS_STATUS_UPLOAD_STRUCTURE, "Upload structure..."); }
std::string Parameters() { return ResText(IDS_STATUS_UPLOAD_PARAMETER, "Upload parameter..."); }
std::string Download() { return ResText(IDS_STATUS_DOWNLOAD, "Download..."); }

}  // namespace

// The parameters take most requests by far: five passes over every block.
std::vector<CProgressPhase> UploadPhases() {
  return {{Info(), 0, 5}, {Structure(), 5, 20}, {Parameters(), 20, 100}};
}

std::vector<CProgressPhase> DownloadPhases(bool verify) {
  // With verify, the download shrinks to 3–50 and the second identity read to 50–52, which leaves
  // 52–100 for the upload's own steps.
  if (!verify) return {{Info(), 0, 5}, {Download(), 5, 95}, {Info(), 95, 100}};
  return {{Info(), 0, 3},  {Download(), 3, 50},   {Info(), 50, 52},
          {Info(), 52, 55}, {Structure(), 55, 62}, {Parameters(), 62, 100}};
}

}  // namespace qt40::cli
