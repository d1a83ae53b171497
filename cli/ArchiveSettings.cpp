/*
 * Fills the archive options from the stored [Archive] settings wherever the command line leaves
 * them open, and picks the folder that reading commands open: the given folder, else the stored
 * one, else the default.
 */
#include "cli/ArchiveSettings.h"

#include "fleet/ArchiveFolder.h"
#include "fleet/DownloadRecord.h"
#include "platform/SettingsStore.h"

namespace qt40::cli {
namespace {

constexpr const char* kSection = "Archive";

}  // namespace

void ApplyArchiveSettings(CArchiveOptions& options) {
  const CArchiveSettings stored = ReadArchiveSettings();
  if (options.strFolder.empty()) options.strFolder = stored.strFolder;
  // With no folder from either place, strip and push stay as given.
  if (options.strFolder.empty()) return;
  if (!options.bStripPasswords) options.bStripPasswords = stored.bStripPasswords;
  if (options.strPush.empty()) options.strPush = stored.strPush;
}

std::string ArchiveFolderToRead(const std::string& given) {
  if (!given.empty()) return given;
  const std::string stored = SettingsStore().GetProfileString(kSection, "Folder");
  return stored.empty() ? DefaultArchiveFolder() : stored;
}

}  // namespace qt40::cli
