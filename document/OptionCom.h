#pragma once
// The communication parameters dialog (template 102) shown before every
// device command. It edits the settings of the channel it is given directly:
// the protocol (with the data bits) at once on every change of the protocol
// list, port, speed, address and the download flag only on OK. The port list
// offers COM1..COM8 and "SIM/MU50" by their indexes of the settings store,
// then the serial ports no COM entry names yet; its tip tells what a USB
// adapter is. Below the template's controls, the chosen port's RS-485
// setting, kept in the port map on OK.

#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/TemplateDialog.h"
#include "document/Rs485Controls.h"
#include "drivers/link/PortList.h"

namespace qt40::comm {
class CCommunication;
}
class CStringComboBox;
class wxCheckBox;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

class COptionCom : public qt40::ui::CTemplateDialog {
public:
  // downloadAddress: the download's "Transmit address and transm.speed", 0 or 1.
  COptionCom(wxWindow* parent, qt40::comm::CCommunication& communication, int16_t& downloadAddress);
  ~COptionCom() override;

  std::string Title;            // caption
  int ShowDownloadAddress = 0;  // nonzero: the check box is shown
  uint16_t IconId = 0;          // icon of the resource module

  CStringComboBox* PortList() const { return m_pPort; }
  CStringComboBox* SpeedList() const { return m_pSpeed; }
  CStringComboBox* ProtocolList() const { return m_pProtocol; }
  const CRs485Controls& Rs485() const { return m_xRs485; }

protected:
  wxWindow* CreateControl(const qt40::CDialogControl& control) override;
  void OnInitDialog() override;
  void OnOK() override;

private:
  void OnProtocolChanged(wxCommandEvent& event);
  void SetBitsFromComType();
  void FillLists();
  void FillPortList();
  void ShowPortTip();
  // The tip and the RS-485 row follow the chosen port.
  void OnPortChosen();
  // The device of the chosen entry; empty for the simulated device.
  std::string ChosenDevicePath() const;
  bool TakeChosenPort();

  qt40::comm::CCommunication& m_comm;
  int16_t& m_rDownloadAddress;
  CStringComboBox* m_pProtocol = nullptr;
  CStringComboBox* m_pPort = nullptr;
  CStringComboBox* m_pSpeed = nullptr;
  int m_nAddress = 0;
  int m_nDownloadAddress = 0;
  std::string m_strBits;
  // The serial ports offered after the simulated device, in list order.
  std::vector<qt40::CSerialPortFound> m_foundPorts;
  CRs485Controls m_xRs485;
};
