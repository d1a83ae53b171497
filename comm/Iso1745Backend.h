#pragma once
// The channel's ISO 1745 path: the link driver's open, transfer and close,
// with the fall-back to 9600 bit/s when the port does not run at the chosen
// speed.

#include "comm/ChannelBackend.h"

class CIso1745Backend final : public CChannelBackend {
public:
  // handle: the channel's IsoHandle, kept up to date here.
  explicit CIso1745Backend(int16_t& handle) : m_nHandle(handle) {}

  int Open(const CLinkSettings& link) override;
  int Close() override;
  int Request(const CLinkSettings& link, const char* request, char* answer, int bufferSize,
              int16_t* answerLength, int blockIndex) override;
  void Release() override;

private:
  int16_t& m_nHandle;
};
