#include "project/ProcedureStatus.h"

#include "resources/QT40Ids.h"

// Maps a procedure status to the message ids shown for it; a refusal has two possible causes, and
// other statuses give an empty span.
std::span<const unsigned> ProcedureMessageIds(int status) {
  static constexpr unsigned kRefused[] = {IDS_DEVICE_MISMATCH, IDS_PASSWORD_MISMATCH};
  static constexpr unsigned kBlocked[] = {IDS_TOO_MANY_ATTEMPTS};
  switch (status) {
    case PROC_REFUSED: return kRefused;
    case PROC_PASSWORDS_BLOCKED: return kBlocked;
    default: return {};
  }
}
