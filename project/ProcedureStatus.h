#pragma once
// The statuses the device procedures (ReadInfo, Upload, Download) end with,
// beside the channel's own; the values are those scripts and the user see,
// so they never change. The outcome's kind tells the causes apart where a
// value is shared (a refusal and the channel's COMM_ERR_NOT_WRITABLE are
// both -1).

#include "comm/Outcome.h"

namespace qt40::project {

using comm::COutcome;
using comm::EOutcome;

enum EProcedureStatus : int {
  PROC_OK = 0,
  PROC_REFUSED = -1,            // Download: the project does not fit, or the password rule
  PROC_LOGIN_CANCELLED = 2,     // Upload: the password question was cancelled
  PROC_PASSWORDS_BLOCKED = 3,   // Upload: the device takes no further password
};

// The outcomes of the procedures' own ends.
inline constexpr COutcome kIncompatible{EOutcome::Incompatible, PROC_REFUSED};
inline constexpr COutcome kPasswordRefused{EOutcome::Refused, PROC_REFUSED};
inline constexpr COutcome kLoginCancelled{EOutcome::Cancelled, PROC_LOGIN_CANCELLED};
// The login ended after a wrong password: no other was given.
inline constexpr COutcome kWrongPassword{EOutcome::Password, PROC_LOGIN_CANCELLED};
inline constexpr COutcome kPasswordsBlocked{EOutcome::Blocked, PROC_PASSWORDS_BLOCKED};

}  // namespace qt40::project
