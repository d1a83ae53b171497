/*
 * Decides whether the file project may go to the device. Equal operating versions always fit.
 * Otherwise every function type in the file's structure texts must have the same revision in both
 * versions. The revisions come from a byte table in the current resource module, with 32
 * operating-version columns per type.
 */
#include <cstdint>
#include <vector>

#include "platform/ResourceModule.h"
#include "platform/ResourceSource.h"
#include "project/AnswerValue.h"
#include "project/MU50.h"

namespace qt40::project {

namespace {

// 256 function types, each with 32 one-byte columns for operating versions 1..32.
constexpr size_t kTableSize = 256 * 32;
constexpr uint8_t kNoRevision = 0xFF;

// The revision of a function type in an operating version; versions without a
// column have no revision.
uint8_t Revision(const std::vector<uint8_t>& table, int type, int opVersion) {
  // Example: version 0 or 33 yields kNoRevision, so the type counts as absent from that version.
  if (opVersion < 1 || opVersion > 32) return kNoRevision;
  return table[static_cast<size_t>(32 * type + (opVersion - 1))];
}

}  // namespace

bool CMU50::IsCompatible() const {
  const int fileVersion = m_fileProject.m_nOpVersion;
  const int deviceVersion = m_deviceProject.m_nOpVersion;
  // Equal versions fit without the table, even when no resource module is loaded.
  if (fileVersion == deviceVersion) return true;

  const qt40::CResourceModule* module = qt40::CurrentResourceModule();
  if (module == nullptr) return false;
  const std::vector<uint8_t>* data = module->FindData("OpVerCmp", "User");
  // A missing or short table makes every differing pair of versions incompatible.
  if (data == nullptr || data->size() < kTableSize) return false;

  for (const std::string& text : m_fileProject.m_structure) {
    const int type = GetValueAfterEquals(text, -1);
    // A type outside the table's 256 rows refuses the whole project.
    if (type < 0 || type > 255) return false;
    const uint8_t deviceRevision = Revision(*data, type, deviceVersion);
    // Types without a revision in the device's version are skipped rather than refused.
    if (deviceRevision == kNoRevision) continue;
    if (Revision(*data, type, fileVersion) != deviceRevision) return false;
  }
  return true;
}

}  // namespace qt40::project
