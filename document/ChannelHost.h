#pragma once
// What the document and its dialogs need from the application that owns
// the window's channel: the channel itself, and the download's choice to
// transmit address and speed, which both last as long as the program.

#include <cstdint>

namespace qt40::comm {
class CCommunication;
}

class CChannelHost {
public:
  virtual ~CChannelHost() = default;
  virtual qt40::comm::CCommunication& Channel() = 0;
  // 1 when the download transmits address and speed ("Transmit address and
  // transm.speed" of the parameters dialog), else 0.
  virtual int16_t& DownloadAddress() = 0;
};

// The running application as the host of the window's channel; the
// program's application object and the test applications are one.
CChannelHost& TheChannelHost();
