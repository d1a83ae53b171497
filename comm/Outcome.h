#pragma once
// What a call of the channel or a device procedure came to: its kind, from
// which front ends decide (exit statuses, what the window shows next), and
// the numeric status that the messages and the user see.

namespace qt40::comm {

enum class EOutcome {
  Ok,
  Port,           // the port could not be opened
  Communication,  // a request failed: no answer, NAK, a driver or mapping error
  Refused,        // the device does not take the project's password
  Incompatible,   // the project does not fit the device
  Cancelled,      // no password was given at the login
  Password,       // the password given was wrong, and no other followed
  Blocked,        // the device takes no further password
  File,           // a project file could not be read or written
  Stopped,        // the user stopped the transfer between two exchanges
};

class COutcome {
public:
  constexpr COutcome() = default;
  constexpr COutcome(EOutcome kind, int status) : m_eKind(kind), m_nStatus(status) {}

  // A status of the channel or of a driver: 0 success, the port's own
  // failure, anything else a failed exchange.
  static COutcome OfChannel(int status);

  constexpr bool Ok() const { return m_eKind == EOutcome::Ok; }
  constexpr EOutcome Kind() const { return m_eKind; }
  constexpr int Status() const { return m_nStatus; }
  friend constexpr bool operator==(const COutcome&, const COutcome&) = default;

private:
  EOutcome m_eKind = EOutcome::Ok;
  int m_nStatus = 0;
};

}  // namespace qt40::comm
