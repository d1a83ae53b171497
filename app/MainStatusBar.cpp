/*
 * A status bar whose panes are addressed by command id: SetIndicators stores the ids, sizes each
 * pane from the width of its id's resource string, and keeps one bitmap slot per pane in parallel.
 * A pane whose slot holds a valid bitmap is drawn as that image instead of its text, until its
 * status text is next set, which empties the slot. On each UI update the bar sends the parent
 * frame one wxUpdateUIEvent per nonzero pane id and copies back any text the handler sets. An
 * optional Stop button sits in the id-0 pane, is placed again on every resize, and forwards its
 * click to the frame as a menu command.
 */
#include "app/MainStatusBar.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dc.h>
#include <wx/intl.h>
#include <wx/dcclient.h>

#include "platform/ResourceSource.h"

CMainStatusBar::CMainStatusBar(wxWindow* parent, wxWindowID id)
    : wxStatusBar(parent, id, wxSTB_DEFAULT_STYLE & ~wxSTB_SIZEGRIP) {
  // Skip lets the size event still reach the base status bar; the button's place is worked out
  // again from the field rectangles on every size change.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    PlaceStopButton();
  });
}

void CMainStatusBar::ShowStopButton(bool show, int commandId) {
  // The button is created lazily, and only when it is to be shown; hiding it before it exists does
  // nothing.
  if (!m_pStopButton) {
    if (!show) return;
    m_pStopButton = new wxButton(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  }
  // In the language of the moment.
  m_pStopButton->SetLabel(_("Stop"));
  m_pStopButton->SetToolTip(_("Stops the transfer after the exchange under way (Esc)"));
  // Unbinding first keeps one handler at most: otherwise each call would add another, and one
  // click would send the command several times.
  m_pStopButton->Unbind(wxEVT_BUTTON, &CMainStatusBar::OnStopButton, this);
  m_nStopCommand = commandId;
  m_pStopButton->Bind(wxEVT_BUTTON, &CMainStatusBar::OnStopButton, this);
  // Placed before it is shown, so it never appears at a stale position.
  PlaceStopButton();
  m_pStopButton->Show(show);
}

void CMainStatusBar::OnStopButton(wxCommandEvent&) {
  wxWindow* frame = GetParent();
  if (!frame) return;
  // The click is turned into the menu command with the stored id and handed to the parent's
  // handler, so it acts exactly as that menu item would; with no parent nothing happens.
  wxCommandEvent command(wxEVT_MENU, m_nStopCommand);
  command.SetEventObject(frame);
  frame->GetEventHandler()->ProcessEvent(command);
}

// Inside the message pane, against its right edge, no taller than the bar.
void CMainStatusBar::PlaceStopButton() {
  if (!m_pStopButton) return;
  // The pane with id 0 is the message pane; with no such pane, or no rectangle for it, the button
  // stays where it was.
  const int message = CommandToIndex(0);
  wxRect pane;
  if (message < 0 || !GetFieldRect(message, pane)) return;
  const wxSize best = m_pStopButton->GetBestSize();
  const int height = std::min(best.y, GetClientSize().y);
  // The button is aligned to the pane's right edge and vertically centred. Example: client height
  // 20, best size 40×16 → height 16, y = 2; best height 26 → height 20, y = 0.
  m_pStopButton->SetSize(pane.GetRight() - best.x, (GetClientSize().y - height) / 2, best.x, height);
}

bool CMainStatusBar::SetIndicators(const std::vector<int>& ids) {
  // An empty list is refused and leaves the current panes as they were.
  if (ids.empty()) return false;
  m_ids = ids;
  // Every pane's bitmap slot starts empty, so a new layout shows no stale bar.
  m_bitmaps.assign(ids.size(), wxBitmap());
  std::vector<int> widths;
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  for (int id : ids) {
    if (id == 0) {
      // A width of -1 makes the pane stretch over the width left by the fixed panes.
      widths.push_back(-1);
    } else {
      const wxString text = wxString::FromUTF8(qt40::LoadResString(static_cast<unsigned>(id)).c_str());
      // Example: text 50 px wide, border 2 → 50 + 4 + 4 = 58 px.
      widths.push_back(dc.GetTextExtent(text).x + 2 * GetBorderX() + 4);
    }
  }
  SetFieldsCount(static_cast<int>(ids.size()), widths.data());
  return true;
}

int CMainStatusBar::CommandToIndex(int id) const {
  for (size_t i = 0; i < m_ids.size(); ++i)
    if (m_ids[i] == id) return static_cast<int>(i);
  return -1;
}

int CMainStatusBar::PaneId(int index) const {
  return index >= 0 && index < static_cast<int>(m_ids.size()) ? m_ids[index] : -1;
}

wxRect CMainStatusBar::PaneInnerRect(int index) const {
  wxRect rect;
  // An index with no field gives an empty rectangle.
  if (!GetFieldRect(index, rect)) return wxRect();
  return rect.Deflate(1);
}

void CMainStatusBar::SetPaneBitmap(int index, const wxBitmap& bitmap) {
  // Out-of-range indices are ignored; only the pane's inner rectangle is repainted, without
  // erasing.
  if (index < 0 || index >= static_cast<int>(m_bitmaps.size())) return;
  m_bitmaps[index] = bitmap;
  RefreshRect(PaneInnerRect(index), false);
}

bool CMainStatusBar::HasPaneBitmap(int index) const {
  return index >= 0 && index < static_cast<int>(m_bitmaps.size()) && m_bitmaps[index].IsOk();
}

void CMainStatusBar::DrawField(wxDC& dc, int i, int textHeight) {
  if (HasPaneBitmap(i)) {
    const wxRect rect = PaneInnerRect(i);
    // The image is drawn unscaled at the inner rectangle's top-left, and the pane's text is not
    // drawn at all.
    dc.DrawBitmap(m_bitmaps[i], rect.GetTopLeft());
    return;
  }
  wxStatusBar::DrawField(dc, i, textHeight);
}

void CMainStatusBar::DoUpdateStatusText(int number) {
  // The slot is emptied before the base redraws, so new text replaces the bar.
  if (number >= 0 && number < static_cast<int>(m_bitmaps.size())) m_bitmaps[number] = wxBitmap();
  wxStatusBar::DoUpdateStatusText(number);
}

void CMainStatusBar::UpdateWindowUI(long flags) {
  wxStatusBar::UpdateWindowUI(flags);
  wxWindow* frame = GetParent();
  if (!frame) return;
  for (size_t i = 0; i < m_ids.size(); ++i) {
    if (m_ids[i] == 0) continue;
    wxUpdateUIEvent event(m_ids[i]);
    event.SetEventObject(this);
    // Only a pane whose id the frame handles is touched.
    if (!frame->GetEventHandler()->ProcessEvent(event)) continue;
    // The comparison keeps unchanged text from being set again on every idle pass.
    if (event.GetSetText() && GetStatusText(static_cast<int>(i)) != event.GetText())
      SetStatusText(event.GetText(), static_cast<int>(i));
  }
}
