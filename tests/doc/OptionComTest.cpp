// The communication parameters dialog, driven as a user would: values set in
// its controls and its buttons clicked while it runs modally.

#include <gtest/gtest.h>

#include <functional>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "DocTestSupport.h"
#include "comm/Communication.h"
#include "comm/gui/DialogInt.h"
#include "comm/gui/OptionCom.h"
#include "comm/gui/StringComboBox.h"

using namespace doctest;

namespace {

struct CDialogIntCase {
  const char* text;
  unsigned failure;
  int value;
};

TEST(DialogInt, ReadsTheLeadingIntegerAndChecksTheRange) {
  const CDialogIntCase cases[] = {
      {"7", 0, 7},        {"7a", 0, 7},      {"  42 x", 0, 42},    {"\t0", 0, 0},
      {"99", 0, 99},      {"+5", 0, 5},      {"100", IDS_ENTER_INTEGER_RANGE, -1},
      {"-1", IDS_ENTER_INTEGER_RANGE, -1},      {"99999999999999999999999", IDS_ENTER_INTEGER_RANGE, -1},
      {"", IDS_ENTER_INTEGER, -1},             {"x", IDS_ENTER_INTEGER, -1},
      {" ", IDS_ENTER_INTEGER, -1},            {"-", IDS_ENTER_INTEGER, -1},
      {"a7", IDS_ENTER_INTEGER, -1},
  };
  for (const auto& c : cases) {
    int value = -1;
    EXPECT_EQ(ParseDialogInt(c.text, 0, 99, value), c.failure) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
  // Only the first 64 characters are looked at.
  int value = -1;
  EXPECT_EQ(ParseDialogInt(std::string(64, ' ') + "5", 0, 99, value), IDS_ENTER_INTEGER);
}

class OptionCom : public ::testing::Test {
protected:
  void SetUp() override {
    m_comm.ComPort = 2;
    m_comm.Baudrate = 9600;
    m_comm.Address = 5;
    m_comm.ComType = 0;
    m_comm.DataBits = 7;
    m_comm.DownloadAddress = 0;
  }
  // Shows the dialog as the command with that title string, icon and box.
  int Show(unsigned titleId, uint16_t iconId, int showBox,
           std::function<void(wxWindow*)> script) {
    COptionCom dialog(nullptr, m_comm);
    dialog.Title = "caption " + std::to_string(titleId);
    dialog.IconId = iconId;
    dialog.ShowDownloadAddress = showBox;
    WhenModal(std::move(script));
    return dialog.DoModal();
  }
  CCommunication m_comm;
};

TEST(StringComboBox, CarriesValuesAndSelectsByThem) {
  wxFrame frame(nullptr, wxID_ANY, "lists");
  CStringComboBox list(&frame, 1016);
  EXPECT_EQ(list.AddItem(0, 62332), 0);
  EXPECT_EQ(list.AddItem(9, 62336), 1);
  EXPECT_EQ(list.AddItem(5, 1), 2);  // no such string: an empty entry that still carries its value
  EXPECT_EQ(list.GetString(1), "SIM/MU50");
  EXPECT_EQ(list.GetString(2), "");
  EXPECT_EQ(list.GetSelectedValue(), -1);

  EXPECT_EQ(list.SelectByValue(9, 0), 1);
  EXPECT_EQ(list.GetSelectedValue(), 9);
  EXPECT_EQ(list.SelectByValue(5, 0), 2);
  EXPECT_EQ(list.SelectByValue(8, 0), -1);
  EXPECT_EQ(list.GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(list.SelectByValue(8, 1), 0);  // fall-back: first item, its value
  EXPECT_EQ(list.GetSelection(), 0);

  list.SetDropHeight(0);
  EXPECT_EQ(list.DropItems(), 3);
  list.SetDropHeight(2);
  EXPECT_EQ(list.DropItems(), 2);
  list.SetDropHeight(7);
  EXPECT_EQ(list.DropItems(), 3);
}

TEST_F(OptionCom, OpensWithTheChannelsValuesAndWritesThemOnOk) {
  m_comm.ComType = 1;
  m_comm.DataBits = 7;
  const int result = Show(62348, 138, 0, [&](wxWindow* dialog) {
    auto* self = static_cast<COptionCom*>(dialog);
    EXPECT_EQ(self->GetTitle(), "caption 62348");
    EXPECT_EQ(self->ProtocolList()->GetStringSelection(), "Modbus");
    EXPECT_EQ(static_cast<wxStaticText*>(dialog->FindWindow(1002))->GetLabel(), "8 Bit");
    EXPECT_EQ(m_comm.DataBits, 8);  // at once, before OK
    EXPECT_FALSE(dialog->FindWindow(1023)->IsShown());
    EXPECT_EQ(static_cast<wxTextCtrl*>(dialog->FindWindow(1000))->GetValue(), "5");
    EXPECT_EQ(self->PortList()->GetStringSelection(), "COM3");
    EXPECT_EQ(self->SpeedList()->GetStringSelection(), "9600");
    // Nine ports, no Profibus entries, in the order given.
    ASSERT_EQ(self->PortList()->GetCount(), 9u);
    EXPECT_EQ(self->PortList()->GetString(8), "SIM/MU50");
    EXPECT_EQ(self->PortList()->DropItems(), 9);
    EXPECT_EQ(self->SpeedList()->GetString(0), "2400");
    EXPECT_EQ(self->SpeedList()->GetString(3), "19200");
    SaveScreenshot(dialog, "communication_parameters");

    Choose(dialog, 1016, 8);   // SIM/MU50
    Choose(dialog, 1001, 3);   // 19200
    Type(dialog, 1000, "12");
    Click(dialog, 1);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(m_comm.ComPort, 9);
  EXPECT_EQ(m_comm.Baudrate, 19200);
  EXPECT_EQ(m_comm.Address, 12);
  EXPECT_EQ(m_comm.ComType, 1);
}

TEST_F(OptionCom, CancelKeepsAllButTheProtocol) {
  m_comm.ComType = 1;
  m_comm.DownloadAddress = 1;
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
  EXPECT_EQ(m_comm.ComPort, 2);
  EXPECT_EQ(m_comm.Baudrate, 9600);
  EXPECT_EQ(m_comm.Address, 5);
  EXPECT_EQ(m_comm.DownloadAddress, 1);
}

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
      EXPECT_EQ(m_comm.ComPort, 2) << "nothing written yet";
      EXPECT_EQ(m_comm.Address, 5);
    }
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(m_comm.Address, 7);
  EXPECT_EQ(m_comm.ComPort, 0);
}

TEST_F(OptionCom, DownloadFlagOnlyWhileTheBoxIsShown) {
  Show(62331, 139, 1, [&](wxWindow* dialog) {
    EXPECT_TRUE(dialog->FindWindow(1023)->IsShown());
    Tick(dialog, 1023, true);
    Click(dialog, 1);
  });
  EXPECT_EQ(m_comm.DownloadAddress, 1);

  m_comm.DownloadAddress = 0;
  Show(62348, 138, 0, [&](wxWindow* dialog) {
    Tick(dialog, 1023, true);  // hidden: not the user's to change
    Click(dialog, 1);
  });
  EXPECT_EQ(m_comm.DownloadAddress, 0);
}

TEST_F(OptionCom, UnknownPortOrSpeedLeavesNoSelectionAndWritesMinusOne) {
  m_comm.ComPort = 8;
  m_comm.Baudrate = 1200;
  Show(62354, 140, 0, [&](wxWindow* dialog) {
    auto* self = static_cast<COptionCom*>(dialog);
    EXPECT_EQ(self->PortList()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(self->SpeedList()->GetSelection(), wxNOT_FOUND);
    Click(dialog, 1);
  });
  EXPECT_EQ(m_comm.ComPort, -1);
  EXPECT_EQ(m_comm.Baudrate, -1);
}

}  // namespace
