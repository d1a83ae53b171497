#include "comm/Iso1745Backend.h"

#include "comm/ChannelStatus.h"
#include "drivers/iso1745/isolnk.h"
#include "platform/FrontEnd.h"
#include "resources/QT40Ids.h"

namespace qt40::comm {

CIso1745Backend::~CIso1745Backend() {
  if (m_nHandle >= 0) IsoClose(WidenSetting(m_nHandle));
}

int CIso1745Backend::Open(const CLinkSettings& link) {
  const char* port = link.Port.c_str();
  if (IsoOpenNamed(port, WidenSetting(link.Baudrate), WidenSetting(link.DataBits), WidenSetting(link.DriverFlag),
                   WidenSetting(link.TimeOut), &m_nHandle) != 0)
    return COMM_ERR_PORT;
  if (IsoPortQueryNamed(port) != 0) return COMM_OK;
  if (link.Baudrate == 9600) return COMM_OK;

  // The port does not run at the chosen speed: try again at 9600 bit/s.
  IsoClose(WidenSetting(m_nHandle));
  m_nHandle = -1;
  const int16_t status = IsoOpenNamed(port, 9600, WidenSetting(link.DataBits), WidenSetting(link.DriverFlag),
                                      WidenSetting(link.TimeOut), &m_nHandle);
  if (status != 0) {
    m_nHandle = -1;
    MessageBoxId(IDS_PORT_NOT_AVAILABLE, MB_OK | MB_ICONEXCLAMATION);
    return status;
  }
  return COMM_OK;
}

int CIso1745Backend::Close() {
  // The driver is asked even when no handle is held (-1 reaches it as 65535).
  const int16_t status = IsoClose(WidenSetting(m_nHandle));
  m_nHandle = -1;
  return status;
}

int CIso1745Backend::Request(const CLinkSettings&, const char* request, char* answer, int bufferSize,
                             int16_t* answerLength, int) {
  const int16_t status = IsoTransfer(WidenSetting(m_nHandle), static_cast<uint32_t>(bufferSize), answer,
                                     request, answerLength);
  // A line that is gone (a dropped connection) answers nothing, ever.
  return status == ISO_ERR_IO ? static_cast<int>(COMM_ERR_NO_CONNECTION) : status;
}

}  // namespace qt40::comm
