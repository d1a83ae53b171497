#pragma once
// The statuses the device procedures (ReadInfo, Upload, Download) end with.
// Besides these they pass on any status of the channel (EChannelStatus) as it
// came; the values are those scripts and the user see, so they never change.

#include <span>

enum EProcedureStatus : int {
  PROC_OK = 0,
  // Download: the project does not fit the device, or the device does not
  // take the project's password. The channel's COMM_ERR_NOT_WRITABLE has the
  // same value; only the refusal's messages tell the two apart.
  PROC_REFUSED = -1,
  PROC_LOGIN_CANCELLED = 2,     // Upload: the password question was cancelled
  PROC_PASSWORDS_BLOCKED = 3,   // Upload: the device takes no further password
};

// The string ids of the messages a procedure shows as it ends with this
// status (the refusal has one per cause); empty when it ends without a
// message of its own, as after a cancelled login or a channel failure.
std::span<const unsigned> ProcedureMessageIds(int status);
