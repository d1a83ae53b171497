/*
 * Reads the device's identity into the device project. ReadInfo zeroes the identity and password
 * fields, opens the channel, runs ReadIdentity and then closes the channel whatever the result.
 * ReadIdentity sends seven requests and normalises the operating version as soon as it arrives. It
 * then asks for the hardware number or derives it, and from version 2 on reads the three password
 * values. Up to eleven progress positions (0..10) are drawn against a range of 10.
 */
#include <cstdint>
#include <string>

#include "comm/Communication.h"
#include "platform/FrontEnd.h"
#include "project/AnswerValue.h"
#include "project/DeviceRequest.h"
#include "project/MU50.h"
#include "resources/QT40Ids.h"

namespace qt40::project {

namespace {

constexpr int kSwNumberPlus20 = 7384;

// Example: raw 0 becomes 1 and raw -3 becomes 33; with software number 7384, raw 5 becomes 25. The
// result is never below 1.
int NormaliseOpVersion(int raw, int swNumber) {
  // Computed wide and kept in range: an absurd device value must not wrap.
  int64_t v = raw;
  if (raw == 0) v = 1;
  else if (raw < 0) v = 30 - v;
  if (swNumber == kSwNumberPlus20) v += 20;
  return v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
}

// Used below operating version 5. Example: ident21 121 and variant 207 give 6500 + 20 + 1 = 6521;
// ident21 5 and variant 1000 give 6300 + 30 = 6330.
int DerivedHwNumber(int ident21, int hwVariant) {
  int number = ident21 % 100 == 21 ? 6500 : 6300;
  switch (hwVariant / 100) {
    case 1: number += 10; break;
    case 2: number += 20; break;
    case 10: number += 30; break;
    default: break;
  }
  if (hwVariant % 100 == 7) number += 1;
  return number;
}

}  // namespace

COutcome CMU50::ReadInfo() {
  StatusSetPaneTextId(qt40::kMessagePane, IDS_STATUS_UPLOAD_INFO);
  CMU50Project& device = m_deviceProject;
  // Zeroed before opening, so a failed open leaves zeros rather than the previous device's values.
  device.m_nIdent21 = device.m_nHwVariant = device.m_nIdent23 = device.m_nSwNumber = 0;
  device.m_nSwVersion = device.m_nOpVersion = device.m_nIdent27 = 0;
  device.m_nPasswordMode = device.m_nPasswordAttempts = device.m_nPasswordState = 0;
  device.m_strProjectPassword.clear();

  detail::CChannelScope scope(Channel(), detail::CChannelScope::EOnFailure::Show);
  if (!scope.Opened().Ok()) return scope.Opened();

  const COutcome outcome = ReadIdentity();
  // The channel is closed and the status text reset on failure as well as on success.
  scope.Close();
  StatusSetPaneText(qt40::kMessagePane, " ");
  return outcome;
}

COutcome CMU50::ReadIdentity() {
  using detail::SendShown;
  CMU50Project& device = m_deviceProject;
  std::string answer;
  struct Step {
    const char* request;
    const char* code;
    int32_t* field;
  };
  const Step steps[] = {
      {"21,0,1", "21", &device.m_nIdent21}, {"22,0,1", "22", &device.m_nHwVariant},
      {"23,0,1", "23", &device.m_nIdent23}, {"24,0,1", "24", &device.m_nSwNumber},
      {"25,0,1", "25", &device.m_nSwVersion}, {"26,0,1", "26", &device.m_nOpVersion},
      {"27,0,1", "27", &device.m_nIdent27},
  };
  short done = 0;
  for (const Step& step : steps) {
    StatusDrawProgress(qt40::kProgressPane, done++, 10);
    if (const COutcome outcome = SendShown(Channel(), step.request, answer); !outcome.Ok()) return outcome;
    *step.field = GetAnswerValue(answer, step.code);
    // The software number was read in an earlier step, so the +20 rule can already see it.
    if (step.field == &device.m_nOpVersion) {
      device.m_nOpVersion = NormaliseOpVersion(device.m_nOpVersion, device.m_nSwNumber);
    }
  }

  StatusDrawProgress(qt40::kProgressPane, done++, 10);
  // Versions from 5 on report the hardware number through request 28; older ones get it derived
  // from ident21 and the variant.
  if (device.m_nOpVersion >= 5) {
    if (const COutcome outcome = SendShown(Channel(), "28,0,1", answer); !outcome.Ok()) return outcome;
    device.m_nHwNumber = GetAnswerValue(answer, "28");
  } else {
    device.m_nHwNumber = DerivedHwNumber(device.m_nIdent21, device.m_nHwVariant);
  }

  // Below version 2 there are no password requests. State 0 makes Upload skip its login and
  // Download treat the device as unprotected.
  if (device.m_nOpVersion < 2) {
    device.m_nPasswordMode = device.m_nPasswordAttempts = device.m_nPasswordState = 0;
    return {};
  }
  const Step passwordSteps[] = {
      {"21,0,4", "21", &device.m_nPasswordMode},
      {"22,0,4", "22", &device.m_nPasswordAttempts},
      {"23,0,4", "23", &device.m_nPasswordState},
  };
  for (const Step& step : passwordSteps) {
    StatusDrawProgress(qt40::kProgressPane, done++, 10);
    if (const COutcome outcome = SendShown(Channel(), step.request, answer); !outcome.Ok()) return outcome;
    *step.field = GetAnswerValue(answer, step.code);
  }
  return {};
}

}  // namespace qt40::project
