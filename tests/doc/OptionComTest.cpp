// The communication parameters dialog, driven as a user would: values set in
// its controls and its buttons clicked while it runs modally.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "DocTestSupport.h"
#include "comm/Communication.h"
#include "app/ui/DialogInt.h"
#include "document/OptionCom.h"
#include "platform/ProgramPath.h"
#include "platform/SettingsStore.h"
#include "app/ui/StringComboBox.h"
#include "drivers/link/PortList.h"
#include "drivers/link/PortMap.h"
#include "tests/support/FakeSysfs.h"

using namespace qt40::comm;

using namespace doctest;

namespace {

// Each entry is one input to ParseDialogInt. failure is the message string id, or 0 when the input
// is accepted. value is the number expected afterwards, and -1 means the call left it as the test
// set it.
struct CDialogIntCase {
  const char* text;
  unsigned failure;
  int value;
};

TEST(DialogInt, ReadsTheLeadingIntegerAndChecksTheRange) {
  // Leading blanks and a '+' are skipped, and digits are read up to the first non-digit, so "7a"
  // gives 7. Text with no leading digit, such as "a7", "-" or blanks only, is not an integer.
  // Anything outside 0..99 is a range failure, and so is a twenty-digit overflow.
  const CDialogIntCase cases[] = {
      {"7", 0, 7},        {"7a", 0, 7},      {"  42 x", 0, 42},    {"\t0", 0, 0},
      {"99", 0, 99},      {"+5", 0, 5},      {"100", IDS_ENTER_INTEGER_RANGE, -1},
      {"-1", IDS_ENTER_INTEGER_RANGE, -1},      {"99999999999999999999999", IDS_ENTER_INTEGER_RANGE, -1},
      {"", IDS_ENTER_INTEGER, -1},             {"x", IDS_ENTER_INTEGER, -1},
      {" ", IDS_ENTER_INTEGER, -1},            {"-", IDS_ENTER_INTEGER, -1},
      {"a7", IDS_ENTER_INTEGER, -1},
  };
  for (const auto& c : cases) {
    // Resetting to -1 before each call shows that a failed parse leaves the output alone.
    int value = -1;
    EXPECT_EQ(ParseDialogInt(c.text, 0, 99, value), c.failure) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
  // Only the first 64 characters are looked at.
  int value = -1;
  // Here the digit is the 65th character, so only blanks are read and the text counts as no
  // integer at all.
  EXPECT_EQ(ParseDialogInt(std::string(64, ' ') + "5", 0, 99, value), IDS_ENTER_INTEGER);
}

// The dialog writes straight into m_comm and m_nDownloadAddress, so both live in the fixture and
// outlive it. SetUp gives every test the same starting channel.
class OptionCom : public ::testing::Test {
protected:
  void SetUp() override {
    m_comm.Port = "COM3";
    m_comm.Baudrate = 9600;
    m_comm.Address = 5;
    m_comm.ComType = 0;
    m_comm.DataBits = 7;
    m_nDownloadAddress = 0;
  }
  // Shows the dialog as the command with that title string, icon and box.
  int Show(unsigned titleId, uint16_t iconId, int showBox,
           std::function<void(wxWindow*)> script) {
    // The settings below are applied after construction but before DoModal, so the dialog reads
    // them when it is shown.
    COptionCom dialog(nullptr, m_comm, m_nDownloadAddress);
    dialog.Title = "caption " + std::to_string(titleId);
    dialog.IconId = iconId;
    dialog.ShowDownloadAddress = showBox;
    // Show returns DoModal's result, which is 1 for OK and 2 for Cancel in these tests.
    WhenModal(std::move(script));
    return dialog.DoModal();
  }
  CCommunication m_comm;
  int16_t m_nDownloadAddress = 0;
};

// Each entry carries a text looked up by string id together with an int value. AddItem returns the
// new index, and an id with no string still adds an entry that holds its value.
TEST(StringComboBox, CarriesValuesAndSelectsByThem) {
  wxFrame frame(nullptr, wxID_ANY, "lists");
  CStringComboBox list(&frame, 1016);
  EXPECT_EQ(list.AddItem(0, 62332), 0);
  EXPECT_EQ(list.AddItem(9, 62336), 1);
  EXPECT_EQ(list.AddItem(5, 1), 2);  // no such string: an empty entry that still carries its value
  EXPECT_EQ(list.GetString(1), "SIM/MU50");
  EXPECT_EQ(list.GetString(2), "");
  // With nothing selected, the selected value is -1.
  EXPECT_EQ(list.GetSelectedValue(), -1);

  // SelectByValue returns the index it selected. For an unknown value, a second argument of 0
  // clears the selection and returns -1, while 1 selects the first item instead.
  EXPECT_EQ(list.SelectByValue(9, 0), 1);
  EXPECT_EQ(list.GetSelectedValue(), 9);
  EXPECT_EQ(list.SelectByValue(5, 0), 2);
  EXPECT_EQ(list.SelectByValue(8, 0), -1);
  EXPECT_EQ(list.GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(list.SelectByValue(8, 1), 0);  // fall-back: first item, its value
  EXPECT_EQ(list.GetSelection(), 0);

  // A drop height of 0, or one larger than the count, shows every entry (3 here). Height 2 limits
  // the list to two entries.
  list.SetDropHeight(0);
  EXPECT_EQ(list.DropItems(), 3);
  list.SetDropHeight(2);
  EXPECT_EQ(list.DropItems(), 2);
  list.SetDropHeight(7);
  EXPECT_EQ(list.DropItems(), 3);
}

TEST_F(OptionCom, OpensWithTheChannelsValuesAndWritesThemOnOk) {
  // Protocol 1 shows as Modbus. The data bits label reads 8, and m_comm.DataBits changes from 7 to
  // 8 as soon as the dialog opens, before any button is pressed.
  m_comm.ComType = 1;
  m_comm.DataBits = 7;
  const int result = Show(62348, 138, 0, [&](wxWindow* dialog) {
    auto* self = static_cast<COptionCom*>(dialog);
    EXPECT_EQ(self->GetTitle(), "caption 62348");
    EXPECT_EQ(self->ProtocolList()->GetStringSelection(), "Modbus");
    EXPECT_EQ(static_cast<wxStaticText*>(dialog->FindWindow(1002))->GetLabel(), "8 Bit");
    EXPECT_EQ(m_comm.DataBits, 8);  // at once, before OK
    // Box 1023 is hidden because Show was called with showBox 0.
    EXPECT_FALSE(dialog->FindWindow(1023)->IsShown());
    EXPECT_EQ(static_cast<wxTextCtrl*>(dialog->FindWindow(1000))->GetValue(), "5");
    // A port entry is the COM name, two spaces and its device path, possibly followed by a mark,
    // so only the start is compared.
    EXPECT_TRUE(self->PortList()->GetStringSelection().StartsWith("COM3  /dev/ttyS2"));
    EXPECT_EQ(self->SpeedList()->GetStringSelection(), "9600");
    // Nine ports, no Profibus entries, in the order given; then the serial
    // ports of this machine that no COM number reaches, if any.
    ASSERT_GE(self->PortList()->GetCount(), 9u);
    EXPECT_EQ(self->PortList()->GetString(8), "SIM/MU50");
    EXPECT_EQ(self->PortList()->DropItems(), static_cast<int>(self->PortList()->GetCount()));
    EXPECT_EQ(self->SpeedList()->GetString(0), "2400");
    EXPECT_EQ(self->SpeedList()->GetString(3), "19200");
    SaveScreenshot(dialog, "communication_parameters");

    // The entry reads "SIM/MU50", but OK stores the port name as "SIM".
    Choose(dialog, 1016, 8);   // SIM/MU50
    Choose(dialog, 1001, 3);   // 19200
    Type(dialog, 1000, "12");
    Click(dialog, 1);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(m_comm.Port, "SIM");
  EXPECT_EQ(m_comm.Baudrate, 19200);
  EXPECT_EQ(m_comm.Address, 12);
  EXPECT_EQ(m_comm.ComType, 1);
}

// The protocol list writes ComType and DataBits as the choice changes, so Cancel leaves the new
// protocol in place. Port, speed, address and download flag go back untouched.
TEST_F(OptionCom, CancelKeepsAllButTheProtocol) {
  m_comm.ComType = 1;
  m_nDownloadAddress = 1;
  const int result = Show(62331, 139, 1, [&](wxWindow* dialog) {
    Choose(dialog, 1051, 0);  // ISO 1745
    EXPECT_EQ(static_cast<wxStaticText*>(dialog->FindWindow(1002))->GetLabel(), "7 Bit");
    Choose(dialog, 1016, 0);
    Type(dialog, 1000, "33");
    Tick(dialog, 1023, false);
    Click(dialog, 2);
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(m_comm.ComType, 0);
  EXPECT_EQ(m_comm.DataBits, 7);
  EXPECT_EQ(m_comm.Port, "COM3");
  EXPECT_EQ(m_comm.Baudrate, 9600);
  EXPECT_EQ(m_comm.Address, 5);
  // The unticked box is not read on Cancel, so the flag stays 1.
  EXPECT_EQ(m_nDownloadAddress, 1);
}

// Each bad address shows one message box, keeps the dialog modal and writes nothing, not even the
// port COM1 that was already chosen. "7a" is then accepted as 7 and closes the dialog.
TEST_F(OptionCom, AddressIsCheckedBeforeAnythingIsWritten) {
  struct Step {
    const char* text;
    std::string message;  // empty: accepted
  };
  const Step steps[] = {
      {"100", "Enter an integer between 0 and 99."},
      {"", "Enter an integer."},
      {"x", "Enter an integer."},
      {"7a", ""},
  };
  const int result = Show(62354, 140, 0, [&](wxWindow* dialog) {
    Choose(dialog, 1016, 0);
    for (const Step& step : steps) {
      // The recorded message boxes are cleared before each click, so the count belongs to that
      // click alone.
      Script().boxes.clear();
      Type(dialog, 1000, step.text);
      Click(dialog, 1);
      if (step.message.empty()) {
        EXPECT_TRUE(Script().boxes.empty()) << step.text;
        continue;
      }
      ASSERT_EQ(Script().boxes.size(), 1u) << step.text;
      EXPECT_EQ(Script().boxes[0].text, step.message);
      EXPECT_TRUE(static_cast<wxDialog*>(dialog)->IsModal()) << "the dialog stays open";
      EXPECT_EQ(m_comm.Port, "COM3") << "nothing written yet";
      EXPECT_EQ(m_comm.Address, 5);
    }
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(m_comm.Address, 7);
  EXPECT_EQ(m_comm.Port, "COM1");
}

// Ticking a hidden box still changes its value, but the flag is written only when Show passed
// showBox 1.
TEST_F(OptionCom, DownloadFlagOnlyWhileTheBoxIsShown) {
  Show(62331, 139, 1, [&](wxWindow* dialog) {
    EXPECT_TRUE(dialog->FindWindow(1023)->IsShown());
    Tick(dialog, 1023, true);
    Click(dialog, 1);
  });
  EXPECT_EQ(m_nDownloadAddress, 1);

  m_nDownloadAddress = 0;
  Show(62348, 138, 0, [&](wxWindow* dialog) {
    Tick(dialog, 1023, true);  // hidden: not the user's to change
    Click(dialog, 1);
  });
  EXPECT_EQ(m_nDownloadAddress, 0);
}

// Neither COM9 nor 1200 is in the lists, so nothing is selected. OK then writes -1 for the speed,
// and the port becomes COM0, just as value 0 is written as COM1.
TEST_F(OptionCom, UnknownPortOrSpeedLeavesNoSelectionAndWritesMinusOne) {
  m_comm.Port = "COM9";
  m_comm.Baudrate = 1200;
  Show(62354, 140, 0, [&](wxWindow* dialog) {
    auto* self = static_cast<COptionCom*>(dialog);
    EXPECT_EQ(self->PortList()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(self->SpeedList()->GetSelection(), wxNOT_FOUND);
    Click(dialog, 1);
  });
  EXPECT_EQ(m_comm.Port, "COM0");
  EXPECT_EQ(m_comm.Baudrate, -1);
}

// A port map of its own: a settings folder with a [Ports] section naming a
// pseudo-terminal that exists and a device that does not.
class OptionComPorts : public OptionCom {
protected:
  // The settings folder is redirected to a temporary one holding an ini file. In it, COM1 names a
  // live pseudo-terminal and COM2 a path that does not exist. The ComPort=2 line under [Settings]
  // lets a later test check that writing [Ports] keeps the rest of the file.
  void SetUp() override {
    OptionCom::SetUp();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    m_strSavedXdg = old ? old : "";
    setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
    // The device that ptsname names exists only while the master is open, so m_nPty stays open
    // until TearDown.
    m_nPty = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(m_nPty, 0);
    m_strPty = ptsname(m_nPty);
    std::filesystem::create_directories(m_config.Path() + "/Orvanto GmbH");
    std::ofstream(IniPath()) << "[Settings]\nComPort=2\n[Ports]\nCOM1=" << m_strPty
                             << "\nCOM2=/nonexistent/ttyGone\n";
    // The store set up as the program sets it: the same file as the port map.
    qt40::SetProgramFilePath(m_config.Path() + "/" + qt40::kDesktopProgramName);
    // The settings store is pointed at the same file that the port map reads.
    qt40::SettingsStore().SetRegistryKey(qt40::kCompanyKey);
  }
  void TearDown() override {
    if (m_nPty >= 0) close(m_nPty);
    setenv("XDG_CONFIG_HOME", m_strSavedXdg.c_str(), 1);
    // The program path and registry key are reset so that later tests do not see this temporary
    // folder.
    qt40::SetProgramFilePath({});
    qt40::SettingsStore().SetRegistryKey({});
  }
  std::string IniPath() const { return m_config.Path() + "/Orvanto GmbH/QT40_new.ini"; }

  CTempFolder m_config{"ports"};
  std::string m_strSavedXdg;
  std::string m_strPty;
  int m_nPty = -1;
};

TEST_F(OptionComPorts, ComEntriesShowTheirDeviceAndKeepTheirValues) {
  // Entries 0..7 carry the values 0..7, but SIM/MU50 carries 9, not 8.
  const std::vector<int> values{0, 1, 2, 3, 4, 5, 6, 7, 9};
  const std::vector<qt40::CComPortState> coms = qt40::ListComPorts();
  std::vector<int> seen;
  Show(62354, 140, 0, [&](wxWindow* dialog) {
    CStringComboBox* list = static_cast<COptionCom*>(dialog)->PortList();
    SaveScreenshot(dialog, "communication_parameters_ports");
    ASSERT_GE(list->GetCount(), values.size());
    EXPECT_EQ(list->GetString(0), "COM1  " + m_strPty);
    EXPECT_EQ(list->GetString(1), wxString::FromUTF8("COM2  /nonexistent/ttyGone  \u2717"));
    // Unconfigured COM3..COM8 default to /dev/ttyS2..ttyS7. An entry whose device does not exist
    // gets the mark, so the expected text depends on this machine.
    for (unsigned i = 2; i < 8; ++i) {
      wxString expected = wxString::Format("COM%u  /dev/ttyS%u", i + 1, i);
      if (!coms[i].exists) expected += wxString::FromUTF8("  \u2717");
      EXPECT_EQ(list->GetString(i), expected);
    }
    EXPECT_EQ(list->GetString(8), "SIM/MU50");
    for (unsigned i = 0; i < values.size(); ++i) {
      Choose(dialog, 1016, static_cast<int>(i));
      seen.push_back(list->GetSelectedValue());
    }
    // Index 8 was chosen last, and the tooltip shows that entry's text.
    EXPECT_EQ(list->GetToolTipText(), "SIM/MU50") << "the tip follows the choice";
    Choose(dialog, 1016, 0);
    Click(dialog, 1);
  });
  EXPECT_EQ(seen, values);
  EXPECT_EQ(m_comm.Port, "COM1");
  EXPECT_TRUE(coms[0].configured && coms[0].exists);
  EXPECT_TRUE(coms[1].configured && !coms[1].exists);
  EXPECT_FALSE(coms[2].configured);
}

// Entries from index 9 on are this machine's serial ports that no COM entry names. Choosing one
// maps it to the first free COM number.
TEST_F(OptionComPorts, AChosenSerialPortTakesTheFirstFreeComNumber) {
  const std::vector<qt40::CSerialPortFound> found =
      qt40::UnnamedSerialPorts(qt40::ListComPorts(), qt40::ListSerialPorts());
  if (found.empty()) GTEST_SKIP() << "no serial port on this machine that no COM number names";
  Show(62354, 140, 0, [&](wxWindow* dialog) {
    CStringComboBox* list = static_cast<COptionCom*>(dialog)->PortList();
    ASSERT_EQ(list->GetCount(), 9u + found.size());
    EXPECT_TRUE(list->GetString(9).StartsWith(wxString::FromUTF8(found[0].path)));
    Choose(dialog, 1016, 9);
    Click(dialog, 1);
  });
  // COM1 is set and present, COM2 is missing: the port becomes COM2.
  EXPECT_EQ(m_comm.Port, "COM2");
  // COM1 is configured and present, while COM2 is configured but missing, so index 1 is free. COM2
  // now maps to the found port's MapPath.
  EXPECT_EQ(qt40::ComPortDevicePath(1), found[0].MapPath());
}

// FreeComPort returns the index of the first entry that is either unconfigured or whose device is
// absent. It returns -1 when every entry is both, or when there are no entries.
TEST(PortList, FreeComNumberIsTheFirstUnsetOrMissing) {
  struct CCase {
    std::vector<std::pair<bool, bool>> coms;  // configured, exists
    int expected;
  };
  const CCase cases[] = {
      {{{true, true}, {false, true}, {false, false}}, 1},
      {{{true, true}, {true, false}, {false, true}}, 1},
      {{{false, true}, {true, true}}, 0},
      {{{true, true}, {true, true}}, -1},
      {{}, -1},
  };
  // In the third case the first entry is unconfigured though present, so the result is 0.
  for (const CCase& c : cases) {
    std::vector<qt40::CComPortState> coms;
    for (size_t i = 0; i < c.coms.size(); ++i)
      coms.push_back({static_cast<uint32_t>(i), "/dev/x", c.coms[i].first, c.coms[i].second});
    EXPECT_EQ(qt40::FreeComPort(coms), c.expected) << c.expected;
  }
}

// The dialog hands a new mapping to the store, which owns the file: the port
// map reads it back at once, and the rest of the file stays.
TEST_F(OptionComPorts, MappingIsWrittenIntoThePortsSectionAndKeepsTheRest) {
  ASSERT_EQ(qt40::SettingsStore().FilePath(), qt40::PortMapFilePath());
  ASSERT_TRUE(qt40::SettingsStore().WriteProfileString("Ports", "COM2", "/dev/serial/by-id/usb-Acme_1-if00"));
  EXPECT_EQ(qt40::ComPortDevicePath(1), std::optional<std::string>("/dev/serial/by-id/usb-Acme_1-if00"));
  EXPECT_EQ(qt40::ComPortDevicePath(0), std::optional<std::string>(m_strPty));
  const std::string text = qt40test::ReadText(IniPath());
  EXPECT_NE(text.find("ComPort=2"), std::string::npos) << text;
  // Overwriting COM2 drops its old path, while ComPort=2 in [Settings] survives.
  EXPECT_EQ(text.find("ttyGone"), std::string::npos) << text;
}

TEST(PortList, FoundPortsNamedByAComEntryAreLeftOut) {
  // mkdtemp fills in the X's in place. The link lives in a fresh folder that is removed
  // afterwards.
  char link[] = "/tmp/qt40-portlink-XXXXXX";
  ASSERT_NE(mkdtemp(link), nullptr);
  const std::string alias = std::string(link) + "/alias";
  std::filesystem::create_symlink("/dev/null", alias);
  const std::vector<qt40::CComPortState> coms{{0, "/dev/ttyUSB0", true, false},
                                              {1, alias, true, true}};
  const std::vector<qt40::CSerialPortFound> found{
      {"/dev/ttyUSB0", "by path", ""},
      {"/dev/null", "by the device a link resolves to", ""},
      {"/dev/ttyACM0", "by its by-id name", "/dev/ttyUSB0"},
      {"/dev/ttyACM1", "not named", "/dev/serial/by-id/usb-x"},
  };
  // A found port is dropped when a COM path equals its path or is a link that resolves to it. It
  // is also dropped when its third field equals a COM path. Whether the COM device exists makes no
  // difference.
  const std::vector<qt40::CSerialPortFound> unnamed = qt40::UnnamedSerialPorts(coms, found);
  ASSERT_EQ(unnamed.size(), 1u);
  EXPECT_EQ(unnamed[0].path, "/dev/ttyACM1");
  // For the kept port, MapPath gives the third field rather than the listed path.
  EXPECT_EQ(unnamed[0].MapPath(), "/dev/serial/by-id/usb-x");
  std::filesystem::remove_all(link);
  // What the system lists has paths that exist.
  for (const qt40::CSerialPortFound& port : qt40::ListSerialPorts())
    EXPECT_TRUE(std::filesystem::exists(port.path)) << port.path;
}

}  // namespace

namespace {

// SetValue raises no event, so a checkbox event is built and processed. This lets the dialog's
// handler enable or disable the delay controls as a real click would.
void SetRs485Box(const CRs485Controls& rs485, bool ticked) {
  rs485.CheckBox()->SetValue(ticked);
  wxCommandEvent event(wxEVT_CHECKBOX, rs485.CheckBox()->GetId());
  event.SetEventObject(rs485.CheckBox());
  event.SetInt(ticked ? 1 : 0);
  rs485.CheckBox()->GetEventHandler()->ProcessEvent(event);
}

// The RS-485 row shows and keeps the setting of the chosen port; the
// simulated device has none.
TEST_F(OptionComPorts, Rs485SettingIsKeptForTheChosenPort) {
  m_comm.Port = "COM1";
  Show(62354, 140, 0, [&](wxWindow* dialog) {
    const CRs485Controls& rs485 = static_cast<COptionCom*>(dialog)->Rs485();
    EXPECT_FALSE(rs485.CheckBox()->GetValue());
    EXPECT_FALSE(rs485.DelayBefore()->IsEnabled()) << "the delays belong to the mode";
    SetRs485Box(rs485, true);
    EXPECT_TRUE(rs485.DelayBefore()->IsEnabled());
    rs485.DelayBefore()->SetValue(3);
    rs485.DelayAfter()->SetValue(4);
    dialog->Refresh();
    dialog->Update();
    SaveScreenshot(dialog, "communication_parameters_rs485");
    Click(dialog, 1);
  });
  // The setting is stored per COM entry as the mode followed by the before and after delays.
  EXPECT_EQ(qt40::ConfiguredComRs485(0), "rts-on-send,3,4");
  EXPECT_EQ(qt40::ConfiguredComRs485(1), "") << "another port's setting is not written";

  Show(62354, 140, 0, [&](wxWindow* dialog) {
    const CRs485Controls& rs485 = static_cast<COptionCom*>(dialog)->Rs485();
    EXPECT_TRUE(rs485.CheckBox()->GetValue());
    EXPECT_EQ(rs485.DelayBefore()->GetValue(), 3);
    EXPECT_EQ(rs485.DelayAfter()->GetValue(), 4);
    // The simulated port disables the whole row. Choosing COM2 then shows COM2's own empty
    // setting, unticked.
    Choose(dialog, 1016, 8);  // SIM/MU50
    EXPECT_FALSE(rs485.CheckBox()->IsEnabled());
    EXPECT_FALSE(rs485.DelayBefore()->IsEnabled());
    Choose(dialog, 1016, 1);
    EXPECT_TRUE(rs485.CheckBox()->IsEnabled());
    EXPECT_FALSE(rs485.CheckBox()->GetValue()) << "COM2 has a setting of its own";
    Choose(dialog, 1016, 0);
    SetRs485Box(rs485, false);
    Click(dialog, 1);
  });
  // Unticking the box stores "off" rather than an empty setting.
  EXPECT_EQ(qt40::ConfiguredComRs485(0), "off");
}

TEST_F(OptionComPorts, PortTipTellsWhatAUsbAdapterIs) {
  CTempFolder sysfsFolder{"sysfs"};
  const std::string sysfs = qt40test::MakeFakeSysfs(sysfsFolder);
  // QT40_SYSFS_ROOT points the adapter lookup at the fake tree, in which COM3 maps to ttyUSB0.
  setenv("QT40_SYSFS_ROOT", sysfs.c_str(), 1);
  ASSERT_TRUE(qt40::SettingsStore().WriteProfileString("Ports", "COM3", "/dev/ttyUSB0"));
  m_comm.Port = "COM3";
  wxString usbTip, ptyTip;
  Show(62354, 140, 0, [&](wxWindow* dialog) {
    CStringComboBox* list = static_cast<COptionCom*>(dialog)->PortList();
    usbTip = list->GetToolTipText();
    Choose(dialog, 1016, 0);
    ptyTip = list->GetToolTipText();
    // Cancel leaves the mapping and settings as they were written above.
    Click(dialog, 2);
  });
  unsetenv("QT40_SYSFS_ROOT");
  EXPECT_TRUE(usbTip.StartsWith("COM3  /dev/ttyUSB0")) << usbTip;
  for (const char* line : {"\nUSB adapter 0403:6001 FTDI FT232R USB UART", "Serial number A9XK2ZQ1", "Driver ftdi_sio",
                           "Latency timer 16 ms", "up to 16 ms", "/bus/usb-serial/devices/ttyUSB0/latency_timer"})
    EXPECT_NE(usbTip.Find(line), wxNOT_FOUND) << line << " in " << usbTip;
  // For the pseudo-terminal, the tooltip is just the entry text.
  EXPECT_EQ(ptyTip, "COM1  " + m_strPty) << "a pseudo-terminal is no USB adapter";
}

}  // namespace
