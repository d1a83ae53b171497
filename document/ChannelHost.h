#pragma once
// What the document and its dialogs need from the application that owns
// the window's channel: the channel itself, and the download's choice to
// transmit address and speed, which both last as long as the program; and
// the window's part while a device command talks to the device.

#include <cstdint>

namespace qt40::comm {
class CCommunication;
}

// The device command under way.
enum class ETransfer { Info, Upload, Download };

class CChannelHost {
public:
  virtual ~CChannelHost() = default;
  virtual qt40::comm::CCommunication& Channel() = 0;
  // 1 when the download transmits address and speed ("Transmit address and
  // transm.speed" of the parameters dialog), else 0.
  virtual int16_t& DownloadAddress() = 0;
  // A device command begins or ends its talk with the device: the window
  // offers Stop (Escape, the status bar's button, the menu) meanwhile, which
  // asks the channel to stop, and holds back the commands that cannot run.
  virtual void OnTransferStarted(ETransfer /*kind*/) {}
  virtual void OnTransferEnded() {}
  // A transfer over a channel of its own (the line view's download, one
  // device after another): the window's Stop stops that channel until it is
  // given back with nullptr. The host's channel otherwise.
  virtual void SetTransferChannel(qt40::comm::CCommunication* /*channel*/) {}
  // The user's stop of the transfer under way, as Escape gives it: a download
  // asks first. true when the transfer stops (or was stopping already).
  virtual bool AskStopTransfer() { return false; }
};

// The running application as the host of the window's channel; the
// program's application object and the test applications are one.
CChannelHost& TheChannelHost();
