#pragma once
// The line view: the devices of whole lines in one window. The engineer
// picks ports, protocols, speeds, an address range and the time-out, scans
// (each line on a thread of its own, over a channel of its own) and works on
// the selected rows: Open uploads one into the document as the Upload
// command does, Back up and Verify run the lines in parallel, Download the
// project writes the document's project into one device after another.
// What the workers find reaches the window's thread by CallAfter; the
// window only shows and asks, the fleet core does the work.

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/frame.h>

#include "app/lineview/LineViewRow.h"

class wxCheckBox;
class wxCheckListBox;
class wxListCtrl;
class wxListEvent;
class wxTextCtrl;
class wxButton;

namespace qt40::comm {
class CCommunication;
}

namespace qt40::fleet {
struct CLineBackup;
}

// The main window's command that opens the line view (View menu, Ctrl+L).
inline constexpr int kLineViewCommandId = wxID_HIGHEST + 520;

// What a scan probes, as the controls hold it.
struct CLineScanChoice {
  std::vector<std::string> ports;   // port names: COM1, SIM, a device path
  std::vector<int16_t> comTypes;    // 0 ISO 1745, 1 Modbus
  std::vector<int> bauds;
  std::string addresses = "1-20";   // as qt40 scan --addresses takes them
  int timeoutMs = 100;
};

class CLineViewFrame : public wxFrame {
public:
  explicit CLineViewFrame(wxWindow* parent);
  ~CLineViewFrame() override;

  // The program's one line view, made and shown on first use, raised after.
  static CLineViewFrame* ShowLineView(wxWindow* parent);
  // The one that is open; nullptr when none.
  static CLineViewFrame* Current();

  CLineScanChoice ScanChoice() const;
  void SetScanChoice(const CLineScanChoice& choice);

  // Starts a scan of the chosen lines; false (the reason shown) when the
  // choice is incomplete or a job runs.
  bool StartScan();
  // Stops the scan, backup or comparison after the exchange in progress; a
  // download after the user's yes to the main window's stop question, and
  // then into no further device.
  void Stop();
  wxButton* StopButton() const { return m_pStop; }
  // A scan, backup, comparison or download runs.
  bool Busy() const { return m_eJob != EJob::None; }

  const std::vector<CLineViewRow>& Rows() const { return m_rows; }
  std::vector<size_t> SelectedRows() const;
  void SelectRows(const std::vector<size_t>& rows);

  // The actions on the selected rows once their file or folder is chosen.
  bool BackUp(const std::string& folder);
  bool Verify(const std::string& projectFile);
  void DownloadProject();
  void OpenSelected();

  // The summary file of the last backup; empty before one.
  const std::string& LastSummaryPath() const { return m_strSummaryPath; }
  // The progress and state of each line of the last scan, as shown.
  std::string LineState(size_t line) const;

private:
  enum class EJob { None, Scan, Backup, Verify, Download };

  void BuildControls();
  void FillPortList();
  void LoadSettings();
  void SaveSettings();
  void EnableControls();

  void AddOrUpdateRow(const CLineViewRow& row);
  void ShowRow(size_t index);
  void SetRowStatus(size_t index, const std::string& status);
  size_t FindRow(const std::string& port, const qt40::fleet::CFoundDevice& device) const;
  // Ports of the selected rows, in order of first appearance.
  std::vector<std::string> SelectedPorts(const std::vector<size_t>& rows) const;

  // A worker of the running job has ended; the last one ends the job.
  void OnWorkerDone();
  void FinishJob();
  void JoinWorkers();
  void ShowDifferences();

  void OnScan(wxCommandEvent&);
  void OnStop(wxCommandEvent&);
  void OnOpen(wxCommandEvent&);
  void OnBackUp(wxCommandEvent&);
  void OnVerify(wxCommandEvent&);
  void OnDownload(wxCommandEvent&);
  void OnRowActivated(wxListEvent&);
  void OnClose(wxCloseEvent&);

  wxCheckListBox* m_pPorts = nullptr;
  std::vector<std::string> m_portNames;  // of the list's entries, in order
  wxCheckBox* m_pIso = nullptr;
  wxCheckBox* m_pModbus = nullptr;
  std::vector<std::pair<int, wxCheckBox*>> m_bauds;
  wxTextCtrl* m_pAddresses = nullptr;
  wxTextCtrl* m_pTimeout = nullptr;
  wxListCtrl* m_pLines = nullptr;
  wxListCtrl* m_pDevices = nullptr;
  std::vector<wxButton*> m_actions;  // enabled while no job runs
  wxButton* m_pScan = nullptr;
  wxButton* m_pStop = nullptr;

  std::vector<CLineViewRow> m_rows;
  std::vector<std::string> m_scannedLines;  // the ports of the lines list
  std::string m_strFolder;
  std::string m_strProjectFile;
  std::string m_strSummaryPath;

  EJob m_eJob = EJob::None;
  bool m_bClosing = false;
  bool m_bCloseAfter = false;  // the window closes once the download has ended
  bool m_bStopNow = false;     // closed without a choice: no further device
  // The channel of the device the download writes into; nullptr between them.
  qt40::comm::CCommunication* m_pDownloadChannel = nullptr;
  std::atomic<bool> m_stop{false};
  std::vector<std::thread> m_workers;
  int m_nWorkersRunning = 0;
  // The lines of a running backup; the workers fill their records.
  std::unique_ptr<std::list<qt40::fleet::CLineBackup>> m_pBackupLines;
  std::time_t m_backupStarted = 0;
};
