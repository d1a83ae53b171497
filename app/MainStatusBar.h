#pragma once
// The main window's status bar: panes known by command id, as the status
// bar operations address them, and a pane that can show a drawn bar until its
// text changes.

#include <vector>

#include <wx/bitmap.h>
#include <wx/statusbr.h>

class wxButton;

#include "app/ui/CommandIds.h"
#include "resources/QT40Ids.h"

// The bars' window ids: the ids of their View commands, folded like every
// command id.
inline constexpr int kStatusBarId = qt40::ui::WxCommandId(ID_VIEW_STATUS_BAR);
inline constexpr int kToolBarId = qt40::ui::WxCommandId(ID_VIEW_TOOLBAR);

class CMainStatusBar : public wxStatusBar {
public:
  CMainStatusBar(wxWindow* parent, wxWindowID id = kStatusBarId);

  // One pane per id. Pane id 0 stretches over the free width; any other pane
  // is as wide as its id's string of the current module in the bar's font.
  bool SetIndicators(const std::vector<int>& ids);
  // The pane index of an id; -1 when the bar has no such pane.
  int CommandToIndex(int id) const;
  int PaneId(int index) const;

  // The pane's rectangle shrunk by one pixel on each side.
  wxRect PaneInnerRect(int index) const;
  // Shows the image in the pane until the pane's text next changes.
  void SetPaneBitmap(int index, const wxBitmap& bitmap);
  bool HasPaneBitmap(int index) const;

  // The Stop button at the message pane's right end, beside the progress
  // pane; shown while a transfer runs. Its click sends commandId to the parent.
  void ShowStopButton(bool show, int commandId);
  wxButton* StopButton() const { return m_pStopButton; }

protected:
  void DrawField(wxDC& dc, int i, int textHeight) override;
  void DoUpdateStatusText(int number) override;
  // Idle: a pane with an id asks the frame for its text and state
  // (wxUpdateUIEvent with the pane's id).
  void UpdateWindowUI(long flags = wxUPDATE_UI_NONE) override;

private:
  void PlaceStopButton();
  void OnStopButton(wxCommandEvent& event);

  wxButton* m_pStopButton = nullptr;
  int m_nStopCommand = 0;
  std::vector<int> m_ids;
  std::vector<wxBitmap> m_bitmaps;
};
