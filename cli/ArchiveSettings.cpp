#include "cli/ArchiveSettings.h"

#include "fleet/ArchiveFolder.h"
#include "platform/SettingsStore.h"

namespace qt40::cli {
namespace {

constexpr const char* kSection = "Archive";

}  // namespace

void ApplyArchiveSettings(CArchiveOptions& options) {
  CSettingsStore& store = SettingsStore();
  if (options.strFolder.empty()) options.strFolder = store.GetProfileString(kSection, "Folder");
  if (options.strFolder.empty()) return;
  if (!options.bStripPasswords) options.bStripPasswords = store.GetProfileInt(kSection, "StripPasswords", 0) != 0;
  if (options.strPush.empty()) options.strPush = store.GetProfileString(kSection, "Push");
}

std::string ArchiveFolderToRead(const std::string& given) {
  if (!given.empty()) return given;
  const std::string stored = SettingsStore().GetProfileString(kSection, "Folder");
  return stored.empty() ? DefaultArchiveFolder() : stored;
}

}  // namespace qt40::cli
