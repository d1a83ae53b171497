/*
 * Sorts a channel status into an outcome: COMM_OK gives Ok with status 0, COMM_ERR_STOPPED gives
 * Stopped, COMM_ERR_PORT gives Port, and anything else gives Communication.
 */
#include "comm/Outcome.h"

#include "comm/ChannelStatus.h"

namespace qt40::comm {

COutcome COutcome::OfChannel(int status) {
  if (status == COMM_OK) return {};
  if (status == COMM_ERR_STOPPED) return {EOutcome::Stopped, status};
  return {status == COMM_ERR_PORT ? EOutcome::Port : EOutcome::Communication, status};
}

}  // namespace qt40::comm
