#include "fleet/VerifyCompare.h"

#include <string>

#include "fleet/ProjectDiff.h"
#include "fleet/ProjectFields.h"
#include "comm/ModbusMapping.h"
#include "project/DownloadRules.h"
#include "project/MU50Project.h"

namespace qt40::fleet {
namespace {

// The upload stores the address answer 0 as 3.
std::string AsUploadStoresIt(std::string text) {
  if (text == "72,0,35=0") text.back() = '3';
  return text;
}

// The compared part of a project: the lists without the held-back texts and,
// when the project carries a password, the password settings. Both sides are
// cut by the rule of the device that was read.
CMU50Project ComparedPart(const CMU50Project& project, const CMU50Project& device, bool withPassword,
                          const CVerifyRules& rules, bool readBack) {
  CMU50Project part;
  for (const CListField& list : kProjectLists) {
    const bool system = list.member == &CMU50Project::m_paramsSystem;
    for (const std::string& text : project.*list.member) {
      if (system && IsHeldBackText(text, device.m_nOpVersion, device.m_nHwVariant, rules.bTransmitAddress))
        continue;
      std::string compared = readBack && rules.bModbus ? ModbusReadBackText(text) : text;
      (part.*list.member).push_back(readBack ? AsUploadStoresIt(compared) : compared);
    }
  }
  if (withPassword) {
    part.m_nPasswordMode = project.m_nPasswordMode;
    part.m_nPasswordAttempts = project.m_nPasswordAttempts;
    // The download protects the device; one unlocked at the moment holds the same password.
    part.m_nPasswordState = project.m_nPasswordState == 1 ? 2 : project.m_nPasswordState;
    part.m_strProjectPassword = project.m_strProjectPassword;
  }
  return part;
}

struct CComparedPair {
  CMU50Project expected;  // what the download leaves in the device
  CMU50Project held;      // what the device holds of it
};

CComparedPair ComparedPair(const CMU50Project& file, const CMU50Project& device, const CVerifyRules& rules) {
  // The download writes the password settings only for a project that has a password.
  const bool withPassword = file.m_nPasswordState != 0;
  CComparedPair pair{ComparedPart(file, device, withPassword, rules, true),
                     ComparedPart(device, device, withPassword, rules, false)};
  if (withPassword) pair.expected.m_nPasswordState = 2;
  return pair;
}

}  // namespace

bool WriteVerifyDiff(std::ostream& out, const CMU50Project& file, const CMU50Project& device,
                     const CVerifyRules& rules) {
  const CComparedPair pair = ComparedPair(file, device, rules);
  return WriteProjectDiff(out, pair.expected, pair.held, CDiffOptions{rules.bRevealPassword});
}

CJson VerifyDiffJson(const CMU50Project& file, const CMU50Project& device, const CVerifyRules& rules) {
  const CComparedPair pair = ComparedPair(file, device, rules);
  CJson differences = ProjectDiffJson({}, {}, pair.expected, pair.held, CDiffOptions{rules.bRevealPassword});
  for (const char* key : {"format", "fileA", "fileB"}) differences.erase(key);
  return differences;
}

}  // namespace qt40::fleet
