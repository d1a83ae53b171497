/*
 * Scans the chosen ports for devices over every ticked protocol, speed and address, lists each
 * device found as a row, and lets the user back up, verify, download into or open the devices of
 * the selected rows. Scan, backup and verify run on worker threads that touch the window only
 * through CallAfter, so rows and list items change on the user-interface thread alone; each
 * worker's last CallAfter calls OnWorkerDone, and the last of them leads to FinishJob, which joins
 * the threads, writes the backup summary and saves the settings. Download instead runs row after
 * row inside its button handler, under a CLineDownloadScope. m_rows and the items of m_pDevices
 * share their indices, and m_portNames runs parallel to the port check list. The flag m_stop is
 * shared with every worker and ends their work after the exchange in progress.
 */
#include "app/lineview/LineViewFrame.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/config.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/core/AppSettings.h"
#include "comm/Communication.h"
#include "document/ChannelHost.h"
#include "document/QT40Doc.h"
#include "drivers/link/PortList.h"
#include "drivers/link/PortMap.h"
#include "fleet/DeviceBackup.h"
#include "fleet/DeviceComparison.h"
#include "fleet/DeviceFrontEnd.h"
#include "fleet/FileMessage.h"
#include "platform/FrontEnd.h"
#include "platform/ResourceSource.h"
#include "platform/SafeFile.h"
#include "platform/SettingsStore.h"
#include "project/DownloadCommand.h"
#include "project/MU50.h"
#include "project/ProcedureStatus.h"
#include "project/ProjectFileIo.h"
#include "app/lineview/RowFrontEnd.h"
#include "resources/QT40Ids.h"

using namespace qt40::fleet;
using qt40::comm::CCommunication;

namespace {

// Section of the settings store that holds every key LoadSettings reads and SaveSettings writes.
constexpr const char* kSection = "LineView";
// One speed check box per entry, in this order; BuildControls pairs each value with its box in
// m_bauds.
constexpr int kSpeeds[] = {2400, 4800, 9600, 19200};
// Remembered rows beyond this many are dropped, the oldest first: a line
// holds at most 100 addresses at four speeds and two protocols.
constexpr int kMostRememberedRows = 800;

// The one open line view: set by the constructor, cleared by the destructor or OnClose, and reused
// by ShowLineView while set.
CLineViewFrame* g_pCurrent = nullptr;

// Text passes between std::string and wxString as UTF-8 in both directions.
wxString Utf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string Std(const wxString& text) { return std::string(text.utf8_str()); }

// Comma-separated, with no separator before the first item: {"COM1","COM3"} gives "COM1,COM3", and
// an empty vector gives "".
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

// Inverse of Joined that drops empty items, so "COM1,,COM3," gives two items and "" gives none.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> items;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) items.push_back(item);
  return items;
}

// The download of one row: the procedure's rules and questions as the
// Download command has them; its success is the row's status, not a box.
class CRowDownload final : public qt40::project::CDownloadCommand {
public:
  using CDownloadCommand::CDownloadCommand;

  // Both flags are set by the overrides below while Run executes, and DownloadProject reads them
  // afterwards to word the row status.
  bool m_bIdentityRead = false;  // the first read succeeded: writing began
  bool m_bReread = false;        // the read after the download succeeded

protected:
  // Lets DownloadProject tell a stop before anything was written from a stop after writing began.
  void OnIdentityRead(const qt40::project::COutcome& outcome) override { m_bIdentityRead = outcome.Ok(); }
  void OnIdentityReread(const qt40::project::COutcome& outcome) override { m_bReread = outcome.Ok(); }
  // Empty, so a successful download opens no box; the row status reports it instead.
  void ShowSuccess(unsigned) override {}
};

// The window's Stop acts on the line view's download while it runs, one
// device's channel after another; the main window holds back its device
// commands meanwhile.
class CLineDownloadScope {
public:
  // Construction marks a download transfer on the channel host. The destructor clears the transfer
  // channel before ending the transfer, so the host keeps no pointer to a row's local channel.
  CLineDownloadScope() { TheChannelHost().OnTransferStarted(ETransfer::Download); }
  ~CLineDownloadScope() {
    TheChannelHost().SetTransferChannel(nullptr);
    TheChannelHost().OnTransferEnded();
  }
  CLineDownloadScope(const CLineDownloadScope&) = delete;
  CLineDownloadScope& operator=(const CLineDownloadScope&) = delete;
};

// A Failed result leaves the switch and shows the comparison's own message after "not compared: ".
std::string ComparisonStatus(const CDeviceComparison& comparison) {
  switch (comparison.result) {
    case EComparison::Equal: return Std(_("equal"));
    case EComparison::Different: return Std(_("different (double-click for the differences)"));
    case EComparison::Protected: return Std(_("password protected: not compared"));
    case EComparison::Failed: break;
  }
  return Std(_("not compared: ")) + comparison.message;
}

// Maps the record's status word to row text; any status other than the three named ones counts as
// a failure and shows the record's message.
std::string BackupStatus(const CBackupRecord& record) {
  if (record.status == "saved")
    return Std(_("saved: ")) + std::filesystem::path(record.file).filename().string();
  if (record.status == "protected") return Std(_("password protected: not saved"));
  if (record.status == "password") return Std(_("password refused: not saved"));
  return Std(_("not saved: ")) + record.message;
}

// Two ports that reach one line would mix their requests on it, each
// worker talking over a channel of its own: the message that refuses them,
// empty when every port is a line of its own.
std::string SameLineProblem(const std::vector<std::string>& ports) {
  // A std::list keeps references to earlier elements valid while emplace_back adds new ones, so
  // each line can be checked against those already in the list.
  std::list<CLineBackup> lines;
  for (const std::string& port : ports) {
    CLineBackup& line = lines.emplace_back();
    line.port = port;
    line.channel.Port = port;
    // A non-empty result names the earlier port that reaches the same line; the first clash found
    // ends the check.
    if (const std::string other = EarlierPortOfSameLine(line, lines); !other.empty())
      return Std(wxString::Format(_("%s reaches the same line as %s: choose one of them."), Utf8(port), Utf8(other)));
  }
  return {};
}

// True after showing the problem, so each caller returns without starting its job.
bool RefusedForSameLine(const std::vector<std::string>& ports) {
  const std::string problem = SameLineProblem(ports);
  if (problem.empty()) return false;
  qt40::FrontEnd().MessageBox(problem, qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
  return true;
}

}  // namespace

CLineViewFrame* CLineViewFrame::Current() { return g_pCurrent; }

// Creates the window only when none exists; the constructor stores itself in g_pCurrent, which is
// why the result of new is not kept here.
CLineViewFrame* CLineViewFrame::ShowLineView(wxWindow* parent) {
  if (!g_pCurrent) new CLineViewFrame(parent);
  g_pCurrent->Show();
  g_pCurrent->Raise();
  return g_pCurrent;
}

CLineViewFrame::CLineViewFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, _("Line view"), wxDefaultPosition, wxSize(900, 640)) {
  // Set first, so the window counts as current while its controls are built and its settings
  // loaded.
  g_pCurrent = this;
  BuildControls();
  // LoadSettings needs the controls and m_portNames that BuildControls fills, and EnableControls
  // then sets the buttons for the idle state.
  LoadSettings();
  EnableControls();
  Bind(wxEVT_CLOSE_WINDOW, &CLineViewFrame::OnClose, this);
}

CLineViewFrame::~CLineViewFrame() {
  // The flag is raised before the join so running workers end after their current exchange instead
  // of finishing the whole job.
  m_stop = true;
  JoinWorkers();
  // Cleared only while it still names this window, so a newer line view is left alone.
  if (g_pCurrent == this) g_pCurrent = nullptr;
}

void CLineViewFrame::BuildControls() {
  auto* panel = new wxPanel(this);
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* choice = new wxBoxSizer(wxHORIZONTAL);

  auto* portBox = new wxBoxSizer(wxVERTICAL);
  portBox->Add(new wxStaticText(panel, wxID_ANY, _("&Ports:")));
  m_pPorts = new wxCheckListBox(panel, wxID_ANY, wxDefaultPosition, wxSize(320, 150));
  portBox->Add(m_pPorts, 1, wxEXPAND | wxTOP, 3);
  choice->Add(portBox, 1, wxEXPAND | wxALL, 6);

  // Two columns, a label then its control; the spacer before the scan buttons keeps them in the
  // control column.
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->Add(new wxStaticText(panel, wxID_ANY, _("Protocols:")), 0, wxALIGN_CENTER_VERTICAL);
  auto* protocols = new wxBoxSizer(wxHORIZONTAL);
  m_pIso = new wxCheckBox(panel, wxID_ANY, _("ISO 1745"));
  m_pModbus = new wxCheckBox(panel, wxID_ANY, _("Modbus"));
  protocols->Add(m_pIso, 0, wxRIGHT, 10);
  protocols->Add(m_pModbus);
  grid->Add(protocols);
  grid->Add(new wxStaticText(panel, wxID_ANY, _("Speeds (Bd):")), 0, wxALIGN_CENTER_VERTICAL);
  auto* speeds = new wxBoxSizer(wxHORIZONTAL);
  for (int baud : kSpeeds) {
    auto* box = new wxCheckBox(panel, wxID_ANY, wxString::Format("%d", baud));
    speeds->Add(box, 0, wxRIGHT, 10);
    m_bauds.emplace_back(baud, box);
  }
  grid->Add(speeds);
  grid->Add(new wxStaticText(panel, wxID_ANY, _("&Addresses:")), 0, wxALIGN_CENTER_VERTICAL);
  // The default range matches the default LoadSettings falls back to.
  m_pAddresses = new wxTextCtrl(panel, wxID_ANY, "1-20", wxDefaultPosition, wxSize(200, -1));
  m_pAddresses->SetToolTip(_("Addresses 0 to 99 and ranges of them, e.g. 1-20,31,40-45"));
  grid->Add(m_pAddresses);
  grid->Add(new wxStaticText(panel, wxID_ANY, _("&Time-out (ms):")), 0, wxALIGN_CENTER_VERTICAL);
  m_pTimeout = new wxTextCtrl(panel, wxID_ANY, "100", wxDefaultPosition, wxSize(80, -1));
  grid->Add(m_pTimeout);
  auto* scanButtons = new wxBoxSizer(wxHORIZONTAL);
  m_pScan = new wxButton(panel, wxID_ANY, _("&Scan"));
  m_pStop = new wxButton(panel, wxID_ANY, _("S&top"));
  scanButtons->Add(m_pScan, 0, wxRIGHT, 6);
  scanButtons->Add(m_pStop);
  grid->AddSpacer(0);
  grid->Add(scanButtons);
  choice->Add(grid, 0, wxALL, 6);
  top->Add(choice, 0, wxEXPAND);

  // One item per scanned port, in the order of m_scannedLines: column 1 is the progress and column
  // 2 the state.
  m_pLines = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(-1, 90), wxLC_REPORT | wxLC_SINGLE_SEL);
  m_pLines->AppendColumn(_("Line"), wxLIST_FORMAT_LEFT, 260);
  m_pLines->AppendColumn(_("Progress"), wxLIST_FORMAT_RIGHT, 80);
  m_pLines->AppendColumn(_("State"), wxLIST_FORMAT_LEFT, 440);
  top->Add(m_pLines, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

  // Item i shows m_rows[i]: column 0 the port, columns 1 to 7 the row's Column(0) to Column(6),
  // column 8 the status.
  m_pDevices = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(-1, 240), wxLC_REPORT);
  const std::pair<wxString, int> columns[] = {
      {_("Port"), 130},    {_("Protocol"), 75},  {_("Speed"), 55},     {_("Address"), 60},  {_("HW-Code"), 120},
      {_("SW-Code"), 110}, {_("Op. version"), 90}, {_("Password"), 75}, {_("Status"), 300},
  };
  for (const auto& [title, width] : columns) m_pDevices->AppendColumn(title, wxLIST_FORMAT_LEFT, width);
  top->Add(m_pDevices, 1, wxEXPAND | wxALL, 6);

  auto* actions = new wxBoxSizer(wxHORIZONTAL);
  const std::pair<wxString, void (CLineViewFrame::*)(wxCommandEvent&)> buttons[] = {
      {_("&Open"), &CLineViewFrame::OnOpen},
      {_("&Back up..."), &CLineViewFrame::OnBackUp},
      {_("&Verify..."), &CLineViewFrame::OnVerify},
      {_("&Download the project..."), &CLineViewFrame::OnDownload},
  };
  // Each action button also goes into m_actions, so EnableControls can disable all of them while a
  // job runs.
  for (const auto& [label, handler] : buttons) {
    auto* button = new wxButton(panel, wxID_ANY, label);
    button->Bind(wxEVT_BUTTON, handler, this);
    actions->Add(button, 0, wxRIGHT, 6);
    m_actions.push_back(button);
  }
  top->Add(actions, 0, wxALL, 6);
  panel->SetSizer(top);
  auto* frameSizer = new wxBoxSizer(wxVERTICAL);
  frameSizer->Add(panel, 1, wxEXPAND);
  // The frame is fitted to its controls and that size becomes the minimum, so the window can grow
  // but never shrink below its layout.
  SetSizerAndFit(frameSizer);
  SetMinSize(GetSize());

  m_pScan->Bind(wxEVT_BUTTON, &CLineViewFrame::OnScan, this);
  m_pStop->Bind(wxEVT_BUTTON, &CLineViewFrame::OnStop, this);
  m_pDevices->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CLineViewFrame::OnRowActivated, this);
  SetAcceleratorTable(wxAcceleratorTable());
  // Any key other than Escape during a job is skipped on, so it still reaches the focused control.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    // Escape stops what runs, as the Stop button does.
    if (event.GetKeyCode() == WXK_ESCAPE && Busy()) Stop();
    else event.Skip();
  });
  // Filled last, so the port entries and m_portNames exist before LoadSettings ticks the
  // remembered ones.
  FillPortList();
}

// The parameters dialog's list: COM1..COM8 with the device each stands for
// (a line server's tcp:// address included), the built-in simulated device,
// then the serial ports no COM entry names yet.
void CLineViewFrame::FillPortList() {
  // Both are cleared together: entry i of the check list and m_portNames[i] must stay in step for
  // ScanChoice and SetScanChoice.
  m_pPorts->Clear();
  m_portNames.clear();
  for (const qt40::CComPortState& com : qt40::ListComPorts()) {
    const std::string name = qt40::ComPortName(static_cast<int>(com.port));
    std::string text = name + "  " + com.path;
    // Marks a COM entry whose device does not exist; the entry is still listed and can be ticked.
    if (!com.exists) text += "  \u2717";
    m_pPorts->Append(Utf8(text));
    m_portNames.push_back(name);
  }
  m_pPorts->Append(Utf8(qt40::LoadResString(IDS_PORT_SIM)));
  // The simulated device's entry stores its port name, not its displayed text.
  m_portNames.push_back(PortNameOfListIndex(kSimulatedPortIndex));
  for (const qt40::CSerialPortFound& found :
       qt40::UnnamedSerialPorts(qt40::ListComPorts(), qt40::ListSerialPorts())) {
    std::string text = found.path;
    if (!found.description.empty()) text += "  " + found.description;
    m_pPorts->Append(Utf8(text));
    m_portNames.push_back(found.path);
  }
}

// Reads the controls into a choice; comType 0 is ISO 1745 and 1 is Modbus. A time-out that is not
// a number becomes -1, which StartScan's range check rejects and SaveSettings does not store.
CLineScanChoice CLineViewFrame::ScanChoice() const {
  CLineScanChoice choice;
  for (unsigned i = 0; i < m_pPorts->GetCount(); ++i)
    if (m_pPorts->IsChecked(i)) choice.ports.push_back(m_portNames[i]);
  if (m_pIso->GetValue()) choice.comTypes.push_back(0);
  if (m_pModbus->GetValue()) choice.comTypes.push_back(1);
  for (const auto& [baud, box] : m_bauds)
    if (box->GetValue()) choice.bauds.push_back(baud);
  choice.addresses = Std(m_pAddresses->GetValue());
  long timeout = 0;
  choice.timeoutMs = m_pTimeout->GetValue().ToLong(&timeout) ? static_cast<int>(timeout) : -1;
  return choice;
}

// Ports of the choice that the list no longer holds are ticked nowhere, so the next SaveSettings
// drops them. ChangeValue sets the texts without raising text events.
void CLineViewFrame::SetScanChoice(const CLineScanChoice& choice) {
  for (unsigned i = 0; i < m_pPorts->GetCount(); ++i)
    m_pPorts->Check(i, std::find(choice.ports.begin(), choice.ports.end(), m_portNames[i]) != choice.ports.end());
  const auto has = [&](int16_t comType) {
    return std::find(choice.comTypes.begin(), choice.comTypes.end(), comType) != choice.comTypes.end();
  };
  m_pIso->SetValue(has(0));
  m_pModbus->SetValue(has(1));
  for (const auto& [baud, box] : m_bauds)
    box->SetValue(std::find(choice.bauds.begin(), choice.bauds.end(), baud) != choice.bauds.end());
  m_pAddresses->ChangeValue(Utf8(choice.addresses));
  m_pTimeout->ChangeValue(wxString::Format("%d", choice.timeoutMs));
}

void CLineViewFrame::LoadSettings() {
  qt40::CSettingsStore& store = qt40::SettingsStore();
  CLineScanChoice choice;
  choice.ports = Split(store.GetProfileString(kSection, "Ports"));
  // Any stored item other than "modbus" counts as ISO 1745, and an absent key gives ISO 1745
  // alone.
  for (const std::string& item : Split(store.GetProfileString(kSection, "Protocols", "iso1745")))
    choice.comTypes.push_back(item == "modbus" ? 1 : 0);
  // Each stored item is parsed on its own; only the first speed ParseBaudList yields is kept, and
  // an item it refuses is skipped.
  for (const std::string& item : Split(store.GetProfileString(kSection, "Bauds", "9600"))) {
    std::vector<int> bauds;
    std::string error;
    if (ParseBaudList(item, bauds, error)) choice.bauds.push_back(bauds.front());
  }
  choice.addresses = store.GetProfileString(kSection, "Addresses", "1-20");
  choice.timeoutMs = store.GetProfileInt(kSection, "TimeoutMs", 100);
  SetScanChoice(choice);
  m_strFolder = store.GetProfileString(kSection, "Folder");
  m_strProjectFile = store.GetProfileString(kSection, "ProjectFile");
  // Clamped to 0 to 800, so a negative or oversized stored count reads no more rows than
  // SaveSettings ever writes.
  const int count = std::clamp(store.GetProfileInt(kSection, "Rows", 0), 0, kMostRememberedRows);
  for (int i = 1; i <= count; ++i) {
    std::optional<CLineViewRow> row = RowFromSettingText(store.GetProfileString(kSection, "Row" + std::to_string(i)));
    if (!row) continue;  // a row edited by hand beyond reading is left out
    // A row read back shows "remembered" until a scan or job gives it a new status.
    row->status = Std(_("remembered"));
    // Rows that SameDevice matches are merged into one rather than listed twice.
    AddOrUpdateRow(*row);
  }
}

void CLineViewFrame::SaveSettings() {
  qt40::CSettingsStore& store = qt40::SettingsStore();
  const CLineScanChoice choice = ScanChoice();
  store.SetProfileString(kSection, "Ports", Joined(choice.ports));
  std::vector<std::string> protocols;
  for (int16_t comType : choice.comTypes) protocols.push_back(ProtocolName(comType));
  store.SetProfileString(kSection, "Protocols", Joined(protocols));
  std::vector<std::string> bauds;
  for (int baud : choice.bauds) bauds.push_back(std::to_string(baud));
  store.SetProfileString(kSection, "Bauds", Joined(bauds));
  store.SetProfileString(kSection, "Addresses", choice.addresses);
  // A time-out that did not parse leaves the stored value as it was.
  if (choice.timeoutMs > 0) store.SetProfileInt(kSection, "TimeoutMs", choice.timeoutMs);
  store.SetProfileString(kSection, "Folder", m_strFolder);
  store.SetProfileString(kSection, "ProjectFile", m_strProjectFile);
  // Only the newest rows are kept, the last in m_rows: with 850 rows, first is 50 and rows 50 to
  // 849 are written as Row1 to Row800.
  const size_t first = m_rows.size() > kMostRememberedRows ? m_rows.size() - kMostRememberedRows : 0;
  const int old = store.GetProfileInt(kSection, "Rows", 0);
  int count = 0;
  for (size_t i = first; i < m_rows.size(); ++i)
    store.SetProfileString(kSection, "Row" + std::to_string(++count), RowSettingText(m_rows[i]));
  // Removes entries of the previous save beyond the new count: 10 stored before and 6 now deletes
  // Row7 to Row10. Entries past 800 are never read, so the loop stops there.
  for (int i = count + 1; i <= old && i <= kMostRememberedRows; ++i)
    store.Config().DeleteEntry(wxString::Format("/%s/Row%d", kSection, i));
  store.SetProfileInt(kSection, "Rows", count);
  if (!store.Flush())
    qt40::FrontEnd().MessageBox(FileErrorText(qt40::FileErrorStringId(store.LastFlushCause()), store.FilePath()),
                                qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
}

// During a job only Stop is enabled; the action buttons, Scan and the port list are disabled.
void CLineViewFrame::EnableControls() {
  const bool idle = !Busy();
  for (wxButton* button : m_actions) button->Enable(idle);
  m_pScan->Enable(idle);
  m_pStop->Enable(Busy());
  m_pPorts->Enable(idle);
}

// Returns m_rows.size() when no row is the same device; callers treat that index as not found, and
// SetRowStatus ignores it.
size_t CLineViewFrame::FindRow(const std::string& port, const CFoundDevice& device) const {
  CLineViewRow probe;
  probe.port = port;
  probe.device = device;
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].SameDevice(probe)) return i;
  return m_rows.size();
}

void CLineViewFrame::AddOrUpdateRow(const CLineViewRow& row) {
  size_t index = FindRow(row.port, row.device);
  // A new row is appended to m_rows and to the list at the same index, keeping the two in step.
  if (index == m_rows.size()) {
    m_rows.push_back(row);
    m_pDevices->InsertItem(static_cast<long>(index), Utf8(row.port));
  } else {
    m_rows[index] = row;
  }
  ShowRow(index);
}

void CLineViewFrame::ShowRow(size_t index) {
  const CLineViewRow& row = m_rows[index];
  // Rewrites every column, so an updated device identity shows at once.
  const long item = static_cast<long>(index);
  m_pDevices->SetItem(item, 0, Utf8(row.port));
  for (int column = 0; column < 7; ++column) m_pDevices->SetItem(item, column + 1, Utf8(row.Column(column)));
  m_pDevices->SetItem(item, 8, Utf8(row.status));
}

// An out-of-range index, such as a FindRow miss, changes nothing.
void CLineViewFrame::SetRowStatus(size_t index, const std::string& status) {
  if (index >= m_rows.size()) return;
  m_rows[index].status = status;
  m_pDevices->SetItem(static_cast<long>(index), 8, Utf8(status));
}

// Indices in list order, which is also the order of m_rows.
std::vector<size_t> CLineViewFrame::SelectedRows() const {
  std::vector<size_t> rows;
  for (long item = m_pDevices->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item >= 0;
       item = m_pDevices->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    rows.push_back(static_cast<size_t>(item));
  return rows;
}

void CLineViewFrame::SelectRows(const std::vector<size_t>& rows) {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const bool selected = std::find(rows.begin(), rows.end(), i) != rows.end();
    m_pDevices->SetItemState(static_cast<long>(i), selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
  }
}

// Each port once, in the order its first selected row appears.
std::vector<std::string> CLineViewFrame::SelectedPorts(const std::vector<size_t>& rows) const {
  std::vector<std::string> ports;
  for (size_t row : rows)
    if (std::find(ports.begin(), ports.end(), m_rows[row].port) == ports.end()) ports.push_back(m_rows[row].port);
  return ports;
}

// Progress and state of a line joined by a space, such as "40 % scanning"; empty for a line the
// list does not hold.
std::string CLineViewFrame::LineState(size_t line) const {
  if (line >= static_cast<size_t>(m_pLines->GetItemCount())) return {};
  return Std(m_pLines->GetItemText(static_cast<long>(line), 1) + " " +
             m_pLines->GetItemText(static_cast<long>(line), 2));
}

// The first problem in this order is shown and the scan does not start: ports, protocols, speeds,
// addresses, then a time-out of 10 to 30000 ms.
bool CLineViewFrame::StartScan() {
  if (Busy()) return false;
  const CLineScanChoice choice = ScanChoice();
  CScanSettings settings;
  std::string error;
  wxString problem;
  if (choice.ports.empty()) problem = _("Tick at least one port to scan.");
  else if (choice.comTypes.empty()) problem = _("Tick at least one protocol.");
  else if (choice.bauds.empty()) problem = _("Tick at least one speed.");
  else if (!ParseAddressList(choice.addresses, settings.addresses, error))
    problem = wxString::Format(_("The addresses \"%s\" are neither addresses 0 to 99 nor ranges such as 1-20."),
                               Utf8(choice.addresses));
  else if (choice.timeoutMs < 10 || choice.timeoutMs > 30000)
    problem = _("The time-out must be a number of milliseconds from 10 to 30000.");
  if (!problem.empty()) {
    qt40::FrontEnd().MessageBox(Std(problem), qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
    return false;
  }
  // Checked after the fields, so two ports of one line are refused before any row is removed.
  if (RefusedForSameLine(choice.ports)) return false;
  settings.comTypes = choice.comTypes;
  settings.bauds = choice.bauds;
  settings.timeoutMs = choice.timeoutMs;
  // The workers reach the window's stop flag through this pointer.
  settings.stop = &m_stop;

  // A new scan of a line replaces what the view knew of it.
  for (size_t i = m_rows.size(); i-- > 0;) {
    if (std::find(choice.ports.begin(), choice.ports.end(), m_rows[i].port) == choice.ports.end()) continue;
    m_rows.erase(m_rows.begin() + static_cast<long>(i));
    m_pDevices->DeleteItem(static_cast<long>(i));
  }
  m_pLines->DeleteAllItems();
  m_scannedLines = choice.ports;
  m_stop = false;
  m_eJob = EJob::Scan;
  // Set before any thread starts; each worker's last CallAfter counts it down through
  // OnWorkerDone.
  m_nWorkersRunning = static_cast<int>(choice.ports.size());
  for (size_t line = 0; line < choice.ports.size(); ++line) {
    const std::string port = choice.ports[line];
    m_pLines->InsertItem(static_cast<long>(line), Utf8(port));
    m_pLines->SetItem(static_cast<long>(line), 1, "0 %");
    m_pLines->SetItem(static_cast<long>(line), 2, _("scanning"));
    // The port and settings are copied into each worker, while settings.stop still points at the
    // shared m_stop.
    m_workers.emplace_back([this, line, port, settings] {
      // Nothing of a line reaches the window's front end from this thread.
      CDeviceFrontEnd quiet;
      CThreadFrontEndScope scope(quiet);
      // Each worker has a channel of its own on its port.
      CCommunication channel;
      channel.Port = port;
      std::string lineError;
      int shownPercent = -1;
      int devices = 0;
      const qt40::project::COutcome outcome = ScanLine(
          channel, settings,
          [&](const CFoundDevice& device) {
            ++devices;
            CLineViewRow row;
            row.port = port;
            row.device = device;
            row.status = device.status == qt40::project::PROC_OK ? Std(_("found"))
                                                                 : Std(_("identity read failed: ")) + device.message;
            // The row is copied into the call, which adds or updates it on the user-interface
            // thread.
            CallAfter([this, row] { AddOrUpdateRow(row); });
          },
          [&](int done, int total) {
            // Integer percent: 37 of 200 done gives 18, and a total of 0 gives 100. Only a changed
            // value is posted, so a line posts at most 101 progress calls.
            const int percent = total > 0 ? done * 100 / total : 100;
            if (percent == shownPercent) return;
            shownPercent = percent;
            CallAfter([this, line, percent] {
              m_pLines->SetItem(static_cast<long>(line), 1, wxString::Format("%d %%", percent));
            });
          },
          lineError);
      // A failed scan wins over a stop, and a stop over a finished scan.
      wxString state;
      if (!outcome.Ok()) state = _("not scanned: ") + Utf8(lineError);
      else if (settings.Stopped()) state = wxString::Format(_("stopped; %d devices found"), devices);
      else state = wxString::Format(_("done; %d devices found"), devices);
      // The state and the count-down go in one call, so the last line shows its state before
      // FinishJob runs.
      CallAfter([this, line, state] {
        m_pLines->SetItem(static_cast<long>(line), 2, state);
        OnWorkerDone();
      });
    });
  }
  EnableControls();
  return true;
}

// Does nothing when idle. Other jobs see the raised flag after their current exchange.
void CLineViewFrame::Stop() {
  if (!Busy()) return;
  // A download asks first, as the main window's does: the device keeps
  // what was written up to the stop.
  if (m_eJob == EJob::Download) TheChannelHost().AskStopTransfer();
  else m_stop = true;
}

// Calls that arrive after the job has ended, such as those of workers still queued when OnClose
// finished the job, are ignored; the last worker of a job finishes it.
void CLineViewFrame::OnWorkerDone() {
  if (m_eJob == EJob::None || --m_nWorkersRunning > 0) return;
  FinishJob();
}

// Joined threads are removed, so a later job starts with an empty list.
void CLineViewFrame::JoinWorkers() {
  for (std::thread& worker : m_workers)
    if (worker.joinable()) worker.join();
  m_workers.clear();
}

// The workers are joined before the backup lines are read, so no thread still writes them.
void CLineViewFrame::FinishJob() {
  if (m_eJob == EJob::None) return;
  JoinWorkers();
  const EJob job = m_eJob;
  m_eJob = EJob::None;
  if (job == EJob::Backup && m_pBackupLines) {
    // The summary goes into the backup folder, and its path is returned into m_strSummaryPath.
    const qt40::FileCause cause = WriteBackupSummary(m_strFolder, m_backupStarted, *m_pBackupLines, m_strSummaryPath);
    // For a line that ended with an error, every device it was to back up shows "not saved" with
    // that error, replacing its record status.
    for (const CLineBackup& line : *m_pBackupLines)
      if (!line.error.empty())
        for (const CFoundDevice& device : line.known.value_or(std::vector<CFoundDevice>{}))
          SetRowStatus(FindRow(line.port, device), Std(_("not saved: ")) + line.error);
    m_pBackupLines.reset();
    if (cause != qt40::FileCause::None) {
      qt40::FrontEnd().MessageBox(FileErrorText(qt40::FileErrorStringId(cause), m_strSummaryPath),
                                  qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
      // After a failed write, no summary path is kept.
      m_strSummaryPath.clear();
    }
  }
  SaveSettings();
  EnableControls();
  // The differences open after a verify, but not while the window is closing.
  if (job == EJob::Verify && !m_bClosing) ShowDifferences();
}

bool CLineViewFrame::BackUp(const std::string& folder) {
  const std::vector<size_t> selected = SelectedRows();
  if (Busy() || selected.empty() || RefusedForSameLine(SelectedPorts(selected))) return false;
  std::error_code ec;
  // The error code is ignored; whether the path is then a directory decides.
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder)) {
    qt40::FrontEnd().MessageBox(Std(wxString::Format(_("The folder %s could not be made."), Utf8(folder))),
                                qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
    return false;
  }
  // Owned by m_pBackupLines until FinishJob resets it after the join; the worker uses a raw
  // pointer to it.
  auto lines = std::make_unique<std::list<CLineBackup>>();
  for (const std::string& port : SelectedPorts(selected)) {
    CLineBackup& line = lines->emplace_back();
    line.port = port;
    line.channel.Port = port;
    // Each line takes its time-out from the main window's channel.
    line.channel.TimeOut = TheChannelHost().Channel().TimeOut;
    line.settings.stop = &m_stop;
    // The devices to back up on this port are those of the selected rows on it.
    line.known.emplace();
    for (size_t row : selected)
      if (m_rows[row].port == port) line.known->push_back(m_rows[row].device);
    (void)EarlierPortOfSameLine(line, *lines);  // notes the device the line reaches, for its reservation
  }
  for (size_t row : selected) SetRowStatus(row, Std(_("waiting")));
  m_strFolder = folder;
  m_pBackupLines = std::move(lines);
  m_stop = false;
  m_eJob = EJob::Backup;
  // A single worker backs up every line.
  m_nWorkersRunning = 1;
  // Start time handed to WriteBackupSummary when the job finishes.
  m_backupStarted = std::time(nullptr);
  m_strSummaryPath.clear();
  const std::string protectedMessage = Std(_("The device is password protected."));
  m_workers.emplace_back([this, lines = m_pBackupLines.get(), folder, protectedMessage] {
    BackupLines(
        *lines, std::nullopt, folder,
        [this](const CBackupRecord& record) {
          // Each record reaches its row on the user-interface thread, found again by port and
          // device.
          CallAfter([this, record] { SetRowStatus(FindRow(record.port, record.device), BackupStatus(record)); });
        },
        protectedMessage);
    CallAfter([this] { OnWorkerDone(); });
  });
  EnableControls();
  return true;
}

bool CLineViewFrame::Verify(const std::string& projectFile) {
  const std::vector<size_t> selected = SelectedRows();
  if (Busy() || selected.empty() || RefusedForSameLine(SelectedPorts(selected))) return false;
  // Shared, so the project stays alive until the last verify worker has dropped its copy.
  auto project = std::make_shared<CMU50Project>();
  int projectValid = 0;
  // A nonzero failure is shown through FileErrorText for the chosen file.
  if (const unsigned failure = qt40::project::LoadProjectFile(projectFile, *project, projectValid); failure != 0) {
    qt40::FrontEnd().MessageBox(FileErrorText(failure, projectFile), qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
    return false;
  }
  if (!projectValid) {
    qt40::FrontEnd().MessageBox(
        Std(wxString::Format(_("%s is empty and holds no project."), Utf8(projectFile))),
        qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
    return false;
  }
  m_strProjectFile = projectFile;
  CComparedProject compared;
  compared.name = projectFile;
  compared.rules.bTransmitAddress = false;  // the line view's download keeps each device's address
  // Read once here, on the user-interface thread, and copied into every worker.
  const int16_t timeOut = TheChannelHost().Channel().TimeOut;
  m_stop = false;
  m_eJob = EJob::Verify;
  const std::vector<std::string> ports = SelectedPorts(selected);
  m_nWorkersRunning = static_cast<int>(ports.size());
  for (const std::string& port : ports) {
    std::vector<CFoundDevice> devices;
    for (size_t row : selected)
      if (m_rows[row].port == port) {
        devices.push_back(m_rows[row].device);
        // Old differences are cleared, so only this comparison's differences are shown.
        m_rows[row].differences.clear();
        SetRowStatus(row, Std(_("waiting")));
      }
    m_workers.emplace_back([this, port, devices, project, compared, timeOut] {
      CDeviceFrontEnd quiet;
      CThreadFrontEndScope scope(quiet);
      CCommunication channel;
      channel.Port = port;
      CComparedProject file = compared;
      file.project = project.get();
      for (const CFoundDevice& device : devices) {
        // The stop flag is checked between devices; the comparison in progress completes.
        if (m_stop) break;
        const CDeviceComparison comparison = CompareFoundDevice(channel, port, device, file, timeOut, 0);
        CallAfter([this, port, device, comparison] {
          // The row is found again by port and device, and a result whose row is gone is dropped.
          const size_t index = FindRow(port, device);
          if (index >= m_rows.size()) return;
          m_rows[index].differences = comparison.differences;
          SetRowStatus(index, ComparisonStatus(comparison));
        });
      }
      CallAfter([this] { OnWorkerDone(); });
    });
  }
  EnableControls();
  return true;
}

// The differences of the selected rows, else of every row that differs, in
// one text window as diff prints them.
void CLineViewFrame::ShowDifferences() {
  // The differences of the selected rows, joined in selection order; nothing opens when none of
  // them has any.
  std::string text;
  std::vector<size_t> rows = SelectedRows();
  for (size_t row : rows) text += m_rows[row].differences;
  if (text.empty()) return;
  wxDialog dialog(this, wxID_ANY, _("Differences"), wxDefaultPosition, wxSize(700, 480),
                  wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* view = new wxTextCtrl(&dialog, wxID_ANY, Utf8(text), wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxTE_DONTWRAP);
  view->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE)));
  sizer->Add(view, 1, wxEXPAND | wxALL, 6);
  sizer->Add(dialog.CreateButtonSizer(wxOK), 0, wxEXPAND | wxALL, 6);
  dialog.SetSizer(sizer);
  dialog.ShowModal();
}

// Runs inside the button handler, one row after another, while the user-interface thread waits.
void CLineViewFrame::DownloadProject() {
  const std::vector<size_t> selected = SelectedRows();
  if (Busy() || selected.empty()) return;
  // Without a document manager, or when the current document is no CQT40Doc, the pointer is null.
  auto* doc = dynamic_cast<CQT40Doc*>(wxDocManager::GetDocumentManager()
                                          ? wxDocManager::GetDocumentManager()->GetCurrentDocument()
                                          : nullptr);
  if (!doc || !doc->m_bProjectValid) {
    qt40::FrontEnd().MessageBox(Std(_("The window holds no project to download: open or upload one first.")),
                                qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
    return;
  }
  std::string question = Std(wxString::Format(_("Download the project %s into these devices?"),
                                              doc->GetUserReadableName())) +
                         "\n\n";
  // The question lists each selected row by port, address and its fourth column.
  for (size_t row : selected)
    question += m_rows[row].port + "\t" + Std(_("address")) + " " + std::to_string(m_rows[row].device.address) +
                "\t" + m_rows[row].Column(3) + "\n";
  // MB_DEFBUTTON2 makes No the default answer.
  if (qt40::FrontEnd().MessageBox(question, qt40::MB_YESNO | qt40::MB_ICONQUESTION | qt40::MB_DEFBUTTON2) !=
      qt40::IDYES)
    return;

  m_eJob = EJob::Download;
  // Both are set only by OnClose during this run: m_bCloseAfter closes the window afterwards,
  // m_bStopNow skips the remaining rows.
  m_bCloseAfter = m_bStopNow = false;
  EnableControls();
  for (size_t row : selected) SetRowStatus(row, Std(_("waiting")));
  qt40::CFrontEnd& window = qt40::FrontEnd();
  const CCommunication& appChannel = TheChannelHost().Channel();
  // Never the project's address and speed: every device of a line would
  // take the same address, and the line could no longer tell them apart.
  const bool transmitAddress = false;
  bool stopped = false;
  CLineDownloadScope transfer;
  for (size_t row : selected) {
    // Once a stop has come, every later row is marked as not downloaded and none is written.
    if (stopped || m_bStopNow) {
      SetRowStatus(row, Std(_("not downloaded: stopped")));
      continue;
    }
    SetRowStatus(row, Std(_("downloading")));
    const CFoundDevice& device = m_rows[row].device;
    CCommunication channel;
    channel.Port = m_rows[row].port;
    // The device's own protocol and speed, with the main channel's time-out.
    SetLineProtocol(channel, device.comType, device.baud, appChannel.TimeOut, 0);
    channel.Address = static_cast<int16_t>(device.address);
    CMU50 mu50(channel);
    // The document's project is copied into a device object for this row alone.
    mu50.m_fileProject = doc->m_MU50.m_fileProject;
    // Collects the row's messages, which become the status text when the download fails.
    CRowFrontEnd rowFrontEnd(window);
    CRowDownload download(mu50);
    qt40::project::COutcome outcome;
    {
      CThreadFrontEndScope scope(rowFrontEnd);
      // The host and m_pDownloadChannel point at this row's channel only during Run, so a stop
      // from the window or from OnClose reaches this device, and neither pointer outlives the
      // channel.
      TheChannelHost().SetTransferChannel(&channel);
      m_pDownloadChannel = &channel;
      outcome = download.Run(transmitAddress);
      m_pDownloadChannel = nullptr;
      TheChannelHost().SetTransferChannel(nullptr);
    }
    // A stop that came during the last identity read leaves the outcome
    // alone but still ends the run.
    stopped = outcome.Kind() == qt40::comm::EOutcome::Stopped || channel.StopRequested();
    std::string status;
    // Four outcomes: stopped before the first identity read, stopped after writing began,
    // downloaded, or failed with the collected messages.
    if (outcome.Kind() == qt40::comm::EOutcome::Stopped && !download.m_bIdentityRead) {
      status = Std(_("not downloaded: stopped"));
    } else if (outcome.Kind() == qt40::comm::EOutcome::Stopped) {
      // The row shows what the device holds now, as read after the stop.
      status = Std(_("stopped: the device keeps the part written before the stop"));
      if (download.m_bReread) {
        // After a re-read, the row takes the identity the device now reports.
        m_rows[row].device.identity = mu50.m_deviceProject;
        m_rows[row].device.status = qt40::project::PROC_OK;
        ShowRow(row);
      } else {
        status += Std(_("; its identity could not be read again"));
      }
    } else if (outcome.Ok()) {
      status = Std(_("downloaded"));
      // A read after the download that failed or was stopped left no
      // identity to show; the row keeps the one it had.
      if (download.m_bReread) {
        m_rows[row].device.identity = mu50.m_deviceProject;
        m_rows[row].device.status = qt40::project::PROC_OK;
        ShowRow(row);
      }
    } else {
      status = Std(_("not downloaded: ")) + (rowFrontEnd.Messages().empty() ? Std(_("the download failed."))
                                                                          : rowFrontEnd.Messages());
    }
    SetRowStatus(row, status);
  }
  // Clears the progress pane and reports the end of the run in the message pane.
  StatusSetPaneText(qt40::kProgressPane, " ");
  if (stopped) StatusSetPaneText(qt40::kMessagePane, Std(_("Download stopped.")));
  else StatusSetPaneTextId(qt40::kMessagePane, IDS_IDLE_MESSAGE);
  // Reset before SaveSettings and EnableControls, so the window counts as idle again.
  m_eJob = EJob::None;
  SaveSettings();
  EnableControls();
  // Closed from the main loop, once this handler has returned.
  if (m_bCloseAfter) CallAfter([this] { Close(true); });
}

void CLineViewFrame::OpenSelected() {
  const std::vector<size_t> selected = SelectedRows();
  // With no single selection the message is shown only when idle; during a job the call does
  // nothing.
  if (Busy() || selected.size() != 1) {
    if (!Busy())
      qt40::FrontEnd().MessageBox(Std(_("Select the one device to open.")), qt40::MB_OK | qt40::MB_ICONEXCLAMATION);
    return;
  }
  auto* doc = dynamic_cast<CQT40Doc*>(wxDocManager::GetDocumentManager()
                                          ? wxDocManager::GetDocumentManager()->GetCurrentDocument()
                                          : nullptr);
  if (!doc) return;
  // The window's channel as the parameters dialog would leave it for this
  // device; the time-out stays the program's own.
  const CLineViewRow& row = m_rows[selected.front()];
  // Changes the main window's own channel, which the upload then uses.
  CCommunication& channel = TheChannelHost().Channel();
  channel.Port = row.port;
  channel.ComType = row.device.comType;
  // 8 data bits for any nonzero protocol, 7 for ISO 1745 (comType 0).
  channel.DataBits = row.device.comType != 0 ? 8 : 7;
  channel.Baudrate = static_cast<int16_t>(row.device.baud);
  channel.Address = static_cast<int16_t>(row.device.address);
  // Brings the main window forward, since the upload reports there.
  if (wxWindow* main = GetParent()) main->Raise();
  doc->UploadOverChannel();
}

void CLineViewFrame::OnScan(wxCommandEvent&) { StartScan(); }

void CLineViewFrame::OnStop(wxCommandEvent&) { Stop(); }

void CLineViewFrame::OnOpen(wxCommandEvent&) { OpenSelected(); }

// Without a selection nothing opens; the folder dialog starts at the last backup folder.
void CLineViewFrame::OnBackUp(wxCommandEvent&) {
  if (SelectedRows().empty()) return;
  wxDirDialog dialog(this, _("Folder for the backup"), Utf8(m_strFolder), wxDD_DEFAULT_STYLE);
  if (dialog.ShowModal() == wxID_OK) BackUp(Std(dialog.GetPath()));
}

void CLineViewFrame::OnVerify(wxCommandEvent&) {
  if (SelectedRows().empty()) return;
  // The last project path is split into the dialog's starting folder and file name.
  const std::filesystem::path last(m_strProjectFile);
  wxFileDialog dialog(this, _("Project to compare the devices with"), Utf8(last.parent_path().string()),
                      Utf8(last.filename().string()), _("Project files (*.bdg)|*.bdg|All files (*)|*"),
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() == wxID_OK) Verify(Std(dialog.GetPath()));
}

void CLineViewFrame::OnDownload(wxCommandEvent&) { DownloadProject(); }

void CLineViewFrame::OnRowActivated(wxListEvent& event) {
  // A dialog now would hold the download that runs under it.
  if (m_eJob == EJob::Download) return;
  // An index the rows do not hold is ignored.
  if (event.GetIndex() < 0 || static_cast<size_t>(event.GetIndex()) >= m_rows.size()) return;
  // A row without differences opens nothing.
  if (!m_rows[static_cast<size_t>(event.GetIndex())].differences.empty()) ShowDifferences();
}

void CLineViewFrame::OnClose(wxCloseEvent& event) {
  // The download loop is still running below this handler, so the window cannot be destroyed here.
  if (m_eJob == EJob::Download) {
    // The download runs in this window's handler: the window goes once it
    // has ended, after the stop the user agrees to.
    if (event.CanVeto()) {
      event.Veto();
      // The stop is asked at most once; when the user agrees, DownloadProject closes the window
      // after its loop.
      if (!m_bCloseAfter && TheChannelHost().AskStopTransfer()) m_bCloseAfter = true;
      return;
    }
    // A close that cannot be vetoed stops at once: the current device's channel is asked to stop,
    // the remaining rows are skipped, and the hidden window closes after the loop.
    m_bCloseAfter = m_bStopNow = true;
    if (m_pDownloadChannel) m_pDownloadChannel->RequestStop();
    Hide();
    return;
  }
  // What runs stops after the exchange in progress; the window goes once
  // its workers have ended.
  m_stop = true;
  m_bClosing = true;
  // FinishJob joins the workers, writes a backup's summary and saves the settings itself; an idle
  // window only saves them.
  if (Busy()) FinishJob();  // a backup's summary lists what was saved up to the stop
  else SaveSettings();
  // g_pCurrent is cleared so that ShowLineView builds a new window next time.
  Destroy();
  if (g_pCurrent == this) g_pCurrent = nullptr;
}
