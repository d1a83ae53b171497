/*
 * Reads the whole engineering of the device into the device project. Upload clears the project and
 * sizes the slot tables. It then runs the login (only when ReadInfo left a password state above
 * 0), the structure scan, the five parameter passes and the system codes, stopping at the first
 * failing outcome. The structure scan fills m_slotUsed, m_slotType and m_nUsedSlots, which every
 * parameter pass relies on, so the step order must stay. The slot limit comes from the operating
 * version, so ReadInfo has to run first.
 */
#include <string>

#include "comm/Communication.h"
#include "platform/FrontEnd.h"
#include "project/AnswerValue.h"
#include "project/DeviceRequest.h"
#include "project/MU50.h"
#include "resources/QT40Ids.h"

namespace qt40::project {

namespace {

// Example: version 4 scans slots 1..250, version 29 scans up to 450, and version 30 or later up to
// 1950, the last index kSlotCount allows.
int HighestSlot(int opVersion) {
  if (opVersion < 5) return 250;
  if (opVersion < 30) return 450;
  return 1950;
}

// Indexed parameters are asked for indexes 0..this value: type 91 gets seven requests, types 90
// and 93 get two, and every other type one.
int HighestIndex(int functionType) {
  switch (functionType) {
    case 90: return 1;
    case 91: return 6;
    case 93: return 1;
    default: return 0;
  }
}

bool HasExtendedParams(int functionType) {
  return functionType == 90 || functionType == 91 || functionType == 93;
}

// Example: Join("B2,", 7, ",", 3) gives "B2,7,3", and Join("B4,", 7, ",0") gives "B4,7,0"; a
// negative b is left out.
std::string Join(const char* prefix, int a, const char* middle, int b = -1, const char* suffix = "") {
  std::string text = prefix + std::to_string(a) + middle;
  if (b >= 0) text += std::to_string(b);
  return text + suffix;
}

}  // namespace

COutcome CMU50::Upload() {
  CMU50Project& device = m_deviceProject;

  StatusSetPaneTextId(qt40::kMessagePane, IDS_STATUS_UPLOAD_STRUCTURE);
  // Clear drops the slot tables, so they are sized again here before the scan indexes them by slot
  // number.
  device.Clear();
  device.m_slotUsed.assign(kSlotCount, 0);
  device.m_slotType.assign(kSlotCount, 0);

  detail::CChannelScope scope(Channel(), detail::CChannelScope::EOnFailure::Show);
  if (!scope.Opened().Ok()) return scope.Opened();
  // Clear keeps the integers, so this is still the operating version ReadInfo stored.
  const int highest = HighestSlot(device.m_nOpVersion);

  COutcome outcome;
  if (device.m_nPasswordState > 0) outcome = UploadLogin();
  if (outcome.Ok()) outcome = UploadStructure(highest);
  if (outcome.Ok()) outcome = UploadParameters(highest);
  if (outcome.Ok()) outcome = UploadSystemCodes();
  if (!outcome.Ok()) return outcome;

  std::string answer;
  // A device that had a password is set back to the protected state 2 once everything has been
  // read.
  if (device.m_nPasswordState != 0) detail::SendShown(Channel(), "23,0,4=2", answer);
  scope.Close();
  StatusSetPaneText(qt40::kMessagePane, " ");
  return {};
}

COutcome CMU50::UploadLogin() {
  using detail::SendQuiet;
  CMU50Project& device = m_deviceProject;
  std::string answer;
  detail::ReopenForPassword(Channel());
  // The entries stay across repeated questions, so a wrong password is offered again.
  std::string password;
  bool samePasswordOnly = false;
  // Cancelling the first question ends the upload before any password is sent.
  if (qt40::FrontEnd().Login(password, samePasswordOnly) != qt40::IDOK) return kLoginCancelled;
  for (;;) {
    // Recorded on every round, so the choice from the last question is the one kept.
    device.m_bSamePasswordOnly = samePasswordOnly ? 1 : 0;
    SendQuiet(Channel(), "B2,0,81=0,0,1," + detail::PadPassword(password), answer);
    if (const COutcome outcome = SendQuiet(Channel(), "23,0,4", answer); !outcome.Ok()) return outcome;
    const int state = GetAnswerValue(answer, "23");
    // State 1 means the password opened the device; it becomes the device project's password.
    if (state == 1) {
      device.m_strProjectPassword = detail::StoredPassword(password);
      detail::Reopen(Channel());
      return {};
    }
    // Any state other than 1 or 2 is taken as a device that accepts no more passwords.
    if (state != 2) {
      qt40::MessageBoxId(IDS_TOO_MANY_ATTEMPTS);
      return kPasswordsBlocked;
    }
    qt40::MessageBoxId(IDS_WRONG_PASSWORD);
    // Without another password the login ends on the wrong one.
    if (qt40::FrontEnd().Login(password, samePasswordOnly) != qt40::IDOK) return kWrongPassword;
  }
}

COutcome CMU50::UploadStructure(int highest) {
  CMU50Project& device = m_deviceProject;
  const int opVersion = device.m_nOpVersion;
  std::string answer;
  // From version 5 on an empty slot names the next occupied one.
  for (int slot = 1; slot <= highest;) {
    // Progress follows the slot number, so skipped slots make the bar jump.
    StatusDrawProgress(qt40::kProgressPane, static_cast<short>(slot), static_cast<short>(highest));
    if (const COutcome outcome = detail::SendStored(Channel(), Join("B4,", slot, ",0"), answer); !outcome.Ok())
      return outcome;
    // Type 0 marks an empty slot; the type is stored for empty slots too.
    const int type = GetValueAfterEquals(answer, 0);
    device.m_slotType[slot] = static_cast<uint16_t>(type);
    if (type != 0) {
      device.m_slotUsed[slot] = 1;
      device.m_structure.push_back(answer);
      ++device.m_nUsedSlots;
    }
    if (opVersion >= 5 && type == 0) {
      const int next = GetSeventhValue(answer);
      // A next slot that does not lie above this one would ask the same slots
      // again and again: the scan ends there.
      if (next <= slot) break;
      // Example: an empty slot 3 that names slot 40 skips slots 4..39.
      slot = next;
    } else {
      ++slot;
    }
  }
  return {};
}

COutcome CMU50::UploadParameters(int highest) {
  using detail::SendShown;
  using detail::SendStored;
  CMU50Project& device = m_deviceProject;
  std::string answer;
  COutcome outcome;
  StatusSetPaneTextId(qt40::kMessagePane, IDS_STATUS_UPLOAD_PARAMETER);
  // Five passes advance the counter, but the range counts four: the bar is full
  // from the end of the fourth pass on, as this program has always shown it.
  const short range = static_cast<short>(4 * device.m_nUsedSlots);
  short position = 0;
  auto advance = [&] { StatusDrawProgress(qt40::kProgressPane, ++position, range); };

  for (int slot = 1; slot <= highest; ++slot) {
    if (!device.m_slotUsed[slot]) continue;
    advance();
    if (outcome = SendStored(Channel(), Join("B2,", slot, ",85"), answer); !outcome.Ok()) return outcome;
    if (!IsEmptyRecord(answer)) device.m_params85.push_back(answer);
  }
  // This pass starts at slot 2, so slot 1 never gets a B3 request and draws no progress here.
  for (int slot = 2; slot <= highest; ++slot) {
    if (!device.m_slotUsed[slot]) continue;
    advance();
    if (outcome = SendStored(Channel(), Join("B3,", slot, ",0"), answer); !outcome.Ok()) return outcome;
    if (!IsEmptyRecord(answer)) device.m_paramsB3.push_back(answer);
  }
  for (int slot = 1; slot <= highest; ++slot) {
    if (!device.m_slotUsed[slot]) continue;
    advance();
    const int last = HighestIndex(device.m_slotType[slot]);
    for (int index = 0; index <= last; ++index) {
      if (outcome = SendStored(Channel(), Join("B2,", slot, ",", index), answer); !outcome.Ok()) return outcome;
      if (!IsEmptyRecord(answer)) device.m_paramsIndexed.push_back(answer);
    }
  }
  for (int slot = 1; slot <= highest; ++slot) {
    if (!device.m_slotUsed[slot]) continue;
    advance();
    if (outcome = SendStored(Channel(), Join("B2,", slot, ",80"), answer); !outcome.Ok()) return outcome;
    // The 80 answers are kept even when empty, unlike those of the other passes.
    device.m_params80.push_back(answer);
  }
  int blockIndex = -1;
  for (int slot = 1; slot <= highest; ++slot) {
    if (!device.m_slotUsed[slot]) continue;
    advance();
    // Every used slot advances the bar, but only types 90, 91 and 93 get the two extended
    // requests. blockIndex numbers those slots from 0; Download rebuilds the same numbers by
    // counting slot changes in these texts.
    if (!HasExtendedParams(device.m_slotType[slot])) continue;
    ++blockIndex;
    for (const std::string& request : {Join("31,", slot, ",1"), Join("23,", slot, ",0")}) {
      if (outcome = SendShown(Channel(), request, answer, blockIndex); !outcome.Ok()) return outcome;
      SetRequestAddress(answer, request);
      device.m_paramsExtended.push_back(answer);
    }
  }
  return {};
}

COutcome CMU50::UploadSystemCodes() {
  using detail::SendShown;
  CMU50Project& device = m_deviceProject;
  const int opVersion = device.m_nOpVersion;
  std::string answer;
  if (opVersion >= 3) {
    // From version 3 on the system record is asked for; an empty answer is not kept.
    if (const COutcome outcome = detail::SendStored(Channel(), "B2,0,85", answer); !outcome.Ok()) return outcome;
    if (!IsEmptyRecord(answer)) device.m_paramsSystem.push_back(answer);
  }
  // Codes 72..75 below version 5 and 72..78 from version 5 on: four or seven requests.
  const int lastCode = opVersion < 5 ? 75 : 78;
  for (int code = 72; code <= lastCode; ++code) {
    const std::string request = std::to_string(code) + ",0,35";
    if (const COutcome outcome = SendShown(Channel(), request, answer); !outcome.Ok()) return outcome;
    // A zero answer to code 72 is kept as 3 instead.
    if (answer == "72=0") answer = "72=3";
    // The answer's first two characters are dropped and the rest is appended to the request.
    // Example: request "73,0,35" with answer "73=5" stores "73,0,35=5"; an answer of two
    // characters or fewer stores the bare request.
    device.m_paramsSystem.push_back(request + (answer.size() > 2 ? answer.substr(2) : std::string()));
  }
  return {};
}

}  // namespace qt40::project
