/*
 * Runs the communication dialog. CreateControl swaps in string combo boxes for the three lists,
 * and the constructor places the RS-485 rows under the template. OnInitDialog copies the channel's
 * address and download flag into members and fills the lists. OnOK checks the address, gives a
 * found port a COM number and stores the RS-485 setting. Only after all of these succeed does it
 * write port, speed and address to the channel. Found serial ports follow the fixed entries, with
 * values from 1000 up that index m_foundPorts.
 */
#include "document/OptionCom.h"

#include <algorithm>
#include <cstdint>

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/core/AppSettings.h"
#include "app/ui/ResImage.h"
#include "comm/Communication.h"
#include "app/ui/DialogInt.h"
#include "app/ui/StringComboBox.h"
#include "drivers/link/LineProviders.h"
#include "drivers/link/PortMap.h"
#include "drivers/link/UsbSerialInfo.h"
#include "platform/FrontEnd.h"
#include "platform/ResourceSource.h"
#include "platform/SettingsStore.h"
#include "resources/QT40Ids.h"

using qt40::comm::CCommunication;

namespace {

// Highest device address OnOK accepts; the lowest is 0.
constexpr int kMaxAddress = 99;

// Ports offered, with the index the settings keep for each.
constexpr struct {
  int value;
  unsigned stringId;
} kPorts[] = {
    {0, IDS_PORT_COM1}, {1, IDS_PORT_COM2}, {2, IDS_PORT_COM3}, {3, IDS_PORT_COM4},
    {4, IDS_PORT_COM5}, {5, IDS_PORT_COM6}, {6, IDS_PORT_COM7}, {7, IDS_PORT_COM8},
    {kSimulatedPortIndex, IDS_PORT_SIM},
};
constexpr struct {
  int value;
  unsigned stringId;
} kSpeeds[] = {{2400, IDS_BAUD_2400}, {4800, IDS_BAUD_4800}, {9600, IDS_BAUD_9600},
               {19200, IDS_BAUD_19200}};
constexpr struct {
  int value;
  unsigned stringId;
} kProtocols[] = {{0, IDS_PROTOCOL_ISO1745}, {1, IDS_PROTOCOL_MODBUS}};

// Values of the entries for serial ports without a COM number: above every
// index of the list, never stored as ComPort.
constexpr int kFoundPortValue = 1000;
// Beside a COM entry whose device is not there.
constexpr const char* kMissingMark = "  \u2717";

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

}  // namespace

COptionCom::COptionCom(wxWindow* parent, CCommunication& communication, int16_t& downloadAddress)
    : m_comm(communication), m_rDownloadAddress(downloadAddress) {
  // When the template cannot be built, nothing is bound or placed; later methods check the list
  // pointers for null.
  if (!Create(parent, IDD_OPTION_COM)) return;
  Bind(wxEVT_CHOICE, &COptionCom::OnProtocolChanged, this, IDC_PROTOCOL);
  // The closed list is narrower than a device path: the tip shows it whole.
  Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnPortChosen(); }, IDC_PORT);
  // Both labels lie on the same spot; the field always takes the device address.
  if (wxWindow* ipLabel = FindWindow(IDC_IPADDRESS_LABEL)) ipLabel->Hide();
  // The RS-485 rows start at the left edge of the fixed parameters' frame,
  // below it and the last row, so that the dialog keeps its width.
  const wxWindow* lastRow = FindWindow(IDC_TRANSMIT_ADDRESS);
  const wxWindow* fixed = FindWindow(IDC_FIXED_PARAMS);
  int top = 0;
  // Takes the lower of the two bottom edges and adds six dialog units in pixels. For example, a
  // frame ending at 120 and a check box at 140 give 140 plus the gap.
  for (const wxWindow* window : {lastRow, fixed})
    if (window) top = std::max(top, window->GetRect().GetBottom());
  m_xRs485.Create(this, fixed ? fixed->GetPosition().x : 0, top + ConvertDialogToPixels(wxSize(0, 6)).y,
                  FindWindow(IDC_TRANSMIT_ADDRESS));
}

COptionCom::~COptionCom() = default;

wxWindow* COptionCom::CreateControl(const qt40::CDialogControl& control) {
  // Only the three list ids get a CStringComboBox, stored in the matching member through this
  // pointer. Every other control is built by the template base.
  CStringComboBox** list = nullptr;
  switch (control.id) {
    case IDC_PROTOCOL: list = &m_pProtocol; break;
    case IDC_PORT: list = &m_pPort; break;
    case IDC_BAUDRATE: list = &m_pSpeed; break;
    default: return CTemplateDialog::CreateControl(control);
  }
  // The closed list keeps the desktop's own height; the template's height is the opened one.
  *list = new CStringComboBox(this, static_cast<wxWindowID>(control.id), ControlPos(control),
                              wxSize(ControlSize(control).x, -1));
  return *list;
}

// Protocol 0 means 7 data bits, any other protocol 8. It is also called on opening, so DataBits
// follows ComType even if the dialog is cancelled.
void COptionCom::SetBitsFromComType() {
  m_strBits = m_comm.ComType != 0 ? "8 Bit" : "7 Bit";
  m_comm.DataBits = m_comm.ComType != 0 ? 8 : 7;
}

void COptionCom::OnInitDialog() {
  // Working copies: the channel's address and the caller's flag change only in OnOK.
  m_nAddress = m_comm.Address;
  m_nDownloadAddress = m_rDownloadAddress;
  SetBitsFromComType();

  if (auto* address = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_ADDRESS)))
    address->ChangeValue(wxString::Format("%d", m_nAddress));
  if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(IDC_TRANSMIT_ADDRESS)))
    box->SetValue(m_nDownloadAddress != 0);
  if (auto* bits = dynamic_cast<wxStaticText*>(FindWindow(IDC_DATABITS))) bits->SetLabel(m_strBits);

  if (auto* icon = dynamic_cast<wxStaticBitmap*>(FindWindow(IDC_DIRECTION_ICON))) {
    const wxBitmapBundle bitmap = qt40::ui::LoadResIconBundle(IconId);
    if (bitmap.IsOk()) {
      icon->SetBitmap(bitmap);
      icon->SetSize(bitmap.GetDefaultSize());
    }
  }

  FillLists();
  SetTitle(FromUtf8(Title));
  // The box's visibility later decides in OnOK whether the flag is written back.
  if (wxWindow* box = FindWindow(IDC_TRANSMIT_ADDRESS)) box->Show(ShowDownloadAddress != 0);
  CentreOnParent();
  if (m_pPort) m_pPort->SetFocus();
}

void COptionCom::FillLists() {
  FillPortList();
  if (m_pSpeed) {
    m_pSpeed->Clear();
    for (const auto& speed : kSpeeds) m_pSpeed->AddItem(speed.value, speed.stringId);
    m_pSpeed->SetDropHeight(0);
    m_pSpeed->SelectByValue(m_comm.Baudrate, 0);
  }
  if (m_pProtocol) {
    m_pProtocol->Clear();
    for (const auto& protocol : kProtocols) m_pProtocol->AddItem(protocol.value, protocol.stringId);
    m_pProtocol->SetDropHeight(0);
    m_pProtocol->SelectByValue(m_comm.ComType, 0);
  }
}

void COptionCom::FillPortList() {
  if (!m_pPort) return;
  m_pPort->Clear();
  const std::vector<qt40::CComPortState> coms = qt40::ListComPorts();
  for (const auto& port : kPorts) {
    const int index = m_pPort->AddItem(port.value, port.stringId);
    // An entry whose value is negative or beyond the ports ListComPorts reports keeps its plain
    // label. Others get two spaces, the device path and, when the device is absent, the cross
    // mark.
    if (port.value < 0 || static_cast<size_t>(port.value) >= coms.size()) continue;
    const qt40::CComPortState& com = coms[static_cast<size_t>(port.value)];
    wxString text = m_pPort->GetString(static_cast<unsigned>(index)) + "  " + FromUtf8(com.path);
    if (!com.exists) text += wxString::FromUTF8(kMissingMark);
    m_pPort->SetString(static_cast<unsigned>(index), text);
  }
  // Found ports are appended with 1000 + i as client data, so the third found port has the value
  // 1002.
  m_foundPorts = qt40::UnnamedSerialPorts(coms, qt40::ListSerialPorts());
  for (size_t i = 0; i < m_foundPorts.size(); ++i) {
    const qt40::CSerialPortFound& found = m_foundPorts[i];
    std::string text = found.path;
    if (!found.description.empty()) text += "  " + found.description;
    if (!found.byId.empty()) text += "  (" + found.byId + ")";
    m_pPort->Append(FromUtf8(text),
                    reinterpret_cast<void*>(static_cast<intptr_t>(kFoundPortValue + static_cast<int>(i))));
  }
  m_pPort->SetDropHeight(0);
  m_pPort->SelectByValue(PortListIndexOfName(m_comm.Port), 0);
  // Refilling may change the selection, so the tip and the RS-485 row are brought up to date here.
  OnPortChosen();
}

std::string COptionCom::ChosenDevicePath() const {
  if (!m_pPort) return {};
  const int value = m_pPort->GetSelectedValue();
  // A value from 1000 up but beyond m_foundPorts falls to the range check below and gives an empty
  // path.
  if (value >= kFoundPortValue && static_cast<size_t>(value - kFoundPortValue) < m_foundPorts.size())
    return m_foundPorts[static_cast<size_t>(value - kFoundPortValue)].path;
  if (value < 0 || value >= static_cast<int>(qt40::kComPortCount)) return {};
  // A COM index resolves through the port map. A target marked provided yields an empty path, so
  // no USB details are read for it.
  const std::optional<qt40::CPortTarget> target = qt40::ResolvePortName(qt40::ComPortName(value));
  return target && !target->provided ? target->devicePath : std::string();
}

void COptionCom::ShowPortTip() {
  if (!m_pPort) return;
  wxString tip = m_pPort->GetStringSelection();
  const std::string path = ChosenDevicePath();
  // USB details are read only for an entry with a device path. Otherwise the tip is just the
  // entry's text.
  if (const std::optional<qt40::CUsbSerialInfo> usb = path.empty() ? std::nullopt : qt40::ReadUsbSerialInfo(path)) {
    wxString identity = FromUtf8(usb->vendorId + ":" + usb->productId);
    for (const std::string* part : {&usb->manufacturer, &usb->product})
      if (!part->empty()) identity += " " + FromUtf8(*part);
    tip += "\n" + wxString::Format(_("USB adapter %s"), identity);
    if (!usb->serial.empty()) tip += "\n" + wxString::Format(_("Serial number %s"), FromUtf8(usb->serial));
    if (!usb->driver.empty()) tip += "\n" + wxString::Format(_("Driver %s"), FromUtf8(usb->driver));
    if (usb->latencyTimerMs) tip += "\n" + wxString::Format(_("Latency timer %d ms"), *usb->latencyTimerMs);
    if (qt40::SlowLatencyTimer(*usb))
      tip += "\n" + wxString::Format(_("Every answer may wait up to %d ms. During a transfer the driver is asked "
                                       "for low-latency mode; if it refuses, write 1 into\n%s as root."),
                                     *usb->latencyTimerMs, FromUtf8(usb->latencyTimerFile));
  }
  m_pPort->SetToolTip(tip);
}

void COptionCom::OnPortChosen() {
  ShowPortTip();
  if (!m_pPort) return;
  const int value = m_pPort->GetSelectedValue();
  // Only COM indexes below kComPortCount have an RS-485 setting to show; any other value passes
  // none.
  const bool mapped = value >= 0 && value < static_cast<int>(qt40::kComPortCount);
  m_xRs485.ShowPort(mapped ? std::optional<int>(value) : std::nullopt, !ChosenDevicePath().empty());
}

// A chosen serial port without a COM number gets one: the first free COM
// number is mapped to it in the settings and becomes the selected entry, so
// that the settings keep a COM number.
bool COptionCom::TakeChosenPort() {
  if (!m_pPort) return true;
  const int value = m_pPort->GetSelectedValue();
  // COM entries and every value below 1000 need no mapping and pass.
  if (value < kFoundPortValue) return true;
  const size_t index = static_cast<size_t>(value - kFoundPortValue);
  if (index >= m_foundPorts.size()) return true;
  const int port = qt40::FreeComPort(qt40::ListComPorts());
  const std::string& path = m_foundPorts[index].MapPath();
  // The store owns the settings file that holds the port map: the mapping
  // reaches the disk at once, and the store's copy holds it for the exit.
  if (port < 0 || !qt40::SettingsStore().WriteProfileString("Ports", qt40::ComPortName(port), path)) {
    qt40::FrontEnd().MessageBox(qt40::LoadResString(IDS_PORT_NOT_AVAILABLE),
                                qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
    m_pPort->SetFocus();
    return false;
  }
  // The list is rebuilt so the newly mapped COM entry carries the device path, and that entry is
  // then selected.
  FillPortList();
  m_pPort->SelectByValue(port, 0);
  OnPortChosen();
  return true;
}

void COptionCom::OnProtocolChanged(wxCommandEvent&) {
  if (!m_pProtocol) return;
  m_comm.ComType = static_cast<int16_t>(m_pProtocol->GetSelectedValue());
  SetBitsFromComType();
  if (auto* bits = dynamic_cast<wxStaticText*>(FindWindow(IDC_DATABITS))) bits->SetLabel(m_strBits);
}

void COptionCom::OnOK() {
  auto* address = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_ADDRESS));
  if (address) {
    int value = 0;
    // Accepts 0 to 99. For example, '120' fails with the range message, whose placeholders become
    // 0 and 99.
    const unsigned failure =
        ParseDialogInt(address->GetValue().ToStdString(wxConvUTF8), 0, kMaxAddress, value);
    if (failure != 0) {
      std::string text = qt40::LoadResString(failure);
      if (failure == IDS_ENTER_INTEGER_RANGE)
        text = qt40::FormatResText(text, "0", std::to_string(kMaxAddress));
      qt40::FrontEnd().MessageBox(text, qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
      address->SetFocus();
      address->SelectAll();
      return;
    }
    m_nAddress = value;
  }
  wxWindow* boxWindow = FindWindow(IDC_TRANSMIT_ADDRESS);
  if (auto* box = dynamic_cast<wxCheckBox*>(boxWindow)) m_nDownloadAddress = box->GetValue() ? 1 : 0;

  // Read before a found port takes its COM number, which shows that entry's setting.
  const qt40::CRs485Settings rs485 = m_xRs485.Value();
  // A refused mapping keeps the dialog open with the channel untouched; only the address and flag
  // members have changed.
  if (!TakeChosenPort()) return;
  if (const int port = m_pPort ? m_pPort->GetSelectedValue() : -1;
      port >= 0 && port < static_cast<int>(qt40::kComPortCount) && !CRs485Controls::Store(port, rs485)) {
    qt40::FrontEnd().MessageBox(qt40::LoadResString(IDS_PORT_NOT_AVAILABLE), qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
    return;
  }
  // Port, speed and address reach the channel only after every check above passed.
  m_comm.Port = PortNameOfListIndex(static_cast<int16_t>(m_pPort ? m_pPort->GetSelectedValue() : -1));
  m_comm.Baudrate = static_cast<int16_t>(m_pSpeed ? m_pSpeed->GetSelectedValue() : -1);
  m_comm.Address = static_cast<int16_t>(m_nAddress);
  // A hidden box leaves the caller's flag as it was, whatever the member holds.
  if (boxWindow && boxWindow->IsShown())
    m_rDownloadAddress = static_cast<int16_t>(m_nDownloadAddress);
  EndWithOk();
}
