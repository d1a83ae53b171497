/*
 * A recent-files list built on wxFileHistory that keeps its own menu layout. Each refresh removes
 * every item in the list's id range and rebuilds the entries at the position of the first one
 * removed, or puts a disabled placeholder there when the list is empty. Adding a file moves it to
 * the front and drops the oldest beyond the limit. Load and Save map the list to numbered keys
 * File1, File2, … under one config section, and the two must agree on that numbering.
 */
#include "app/RecentFileList.h"

#include <wx/config.h>
#include <wx/menu.h>

namespace {
constexpr const char* kSection = "/Recent File List";
}

CRecentFileList::CRecentFileList(size_t maxFiles, wxWindowID firstId)
    : wxFileHistory(maxFiles, firstId) {}

wxString CRecentFileList::EntryLabel(size_t i, const wxString& file) {
  wxString escaped = file;
  // Ampersands are doubled so they show literally; the digit becomes the mnemonic. Example: index
  // 0, "R&D.bdg" → "&1 R&&D.bdg".
  escaped.Replace("&", "&&");
  return wxString::Format("&%zu %s", i + 1, escaped);
}

void CRecentFileList::AddFileToHistory(const wxString& file) {
  for (size_t i = 0; i < m_fileHistory.GetCount(); ++i) {
    // An exact string match: a file already in the list is removed, then reinserted at the front,
    // so it never appears twice.
    if (m_fileHistory[i] == file) {
      m_fileHistory.RemoveAt(i);
      break;
    }
  }
  m_fileHistory.Insert(file, 0);
  while (m_fileHistory.GetCount() > m_fileMaxFiles) m_fileHistory.RemoveAt(m_fileHistory.GetCount() - 1);
  RefreshMenus();
}

// An index past the end is ignored.
void CRecentFileList::RemoveFileFromHistory(size_t i) {
  if (i >= m_fileHistory.GetCount()) return;
  m_fileHistory.RemoveAt(i);
  RefreshMenus();
}

void CRecentFileList::UseMenu(wxMenu* menu) {
  if (!menu) return;
  // Keep the placeholder's text of the module the menu came from.
  if (wxMenuItem* item = menu->FindItem(GetBaseId())) {
    // The label is captured only while the list is empty, when the item at the base id is the
    // menu's own placeholder.
    if (m_fileHistory.IsEmpty()) m_strPlaceholder = item->GetItemLabel();
  }
  wxFileHistory::UseMenu(menu);
  RefreshMenu(menu);
}

void CRecentFileList::AddFilesToMenu() { RefreshMenus(); }

void CRecentFileList::AddFilesToMenu(wxMenu* menu) { RefreshMenu(menu); }

void CRecentFileList::RefreshMenus() {
  for (wxList::compatibility_iterator node = m_fileMenus.GetFirst(); node; node = node->GetNext())
    RefreshMenu(static_cast<wxMenu*>(node->GetData()));
}

void CRecentFileList::RefreshMenu(wxMenu* menu) {
  if (!menu) return;
  const int first = GetBaseId();
  int position = -1;
  for (size_t pos = 0; pos < menu->GetMenuItemCount();) {
    wxMenuItem* item = menu->FindItemByPosition(pos);
    const int id = item->GetId();
    // Any item whose id falls in the list's range belongs to it, whether an old entry or the
    // placeholder.
    if (id >= first && id < first + kMaxIds) {
      if (position < 0) position = static_cast<int>(pos);
      menu->Destroy(item);
      // No increment: destroying the item shifts the next one into this position.
      continue;
    }
    ++pos;
  }
  // A menu with no item in the range is left untouched, and the list is never added to it.
  if (position < 0) return;  // a menu without the list's place
  if (m_fileHistory.IsEmpty()) {
    menu->Insert(static_cast<size_t>(position), first, m_strPlaceholder)->Enable(false);
    return;
  }
  for (size_t i = 0; i < m_fileHistory.GetCount(); ++i)
    menu->Insert(static_cast<size_t>(position) + i, first + static_cast<int>(i),
                 EntryLabel(i, m_fileHistory[i]));
}

void CRecentFileList::Load(const wxConfigBase& config) {
  m_fileHistory.Clear();
  for (size_t i = 0; i < m_fileMaxFiles; ++i) {
    wxString file;
    // Reading stops at the first missing or empty key. Example: File1 and File3 present → only
    // File1 is loaded.
    if (!config.Read(wxString::Format("%s/File%zu", kSection, i + 1), &file) || file.empty())
      break;
    m_fileHistory.Add(file);
  }
  RefreshMenus();
}

void CRecentFileList::Save(wxConfigBase& config) {
  for (size_t i = 0; i < m_fileMaxFiles; ++i) {
    const wxString key = wxString::Format("%s/File%zu", kSection, i + 1);
    // Keys beyond the current count, up to the maximum, are deleted, so a shorter list leaves no
    // old entries for Load to pick up.
    if (i < m_fileHistory.GetCount()) config.Write(key, m_fileHistory[i]);
    else if (config.Exists(key)) config.DeleteEntry(key, false);
  }
}
