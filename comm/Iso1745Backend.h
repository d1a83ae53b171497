#pragma once
// The channel's ISO 1745 path: the link driver's open, transfer and close,
// with the fall-back to 9600 bit/s when the port does not run at the chosen
// speed.

#include "comm/ChannelBackend.h"

namespace qt40::comm {

class CIso1745Backend final : public CChannelBackend {
public:
  CIso1745Backend() = default;
  ~CIso1745Backend() override;
  CIso1745Backend(const CIso1745Backend&) = delete;
  CIso1745Backend& operator=(const CIso1745Backend&) = delete;

  int Open(const CLinkSettings& link) override;
  int Close() override;
  int Request(const CLinkSettings& link, const char* request, char* answer, int bufferSize,
              int16_t* answerLength, int blockIndex) override;
  bool IsOpen() const override { return m_nHandle >= 0; }

private:
  int16_t m_nHandle = -1;  // the driver's handle; -1 when none is held
};

}  // namespace qt40::comm
