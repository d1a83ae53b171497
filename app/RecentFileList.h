#pragma once
// The recent-file list of the File menu. Its entries take the place of the
// menu's "Recent File" item (the list's first id), which shows disabled
// while the list is empty. Stored as "File1".."FileN" in section
// "Recent File List" of the settings store.

#include <wx/filehistory.h>

class CRecentFileList : public wxFileHistory {
public:
  static constexpr int kMaxIds = 16;

  CRecentFileList(size_t maxFiles, wxWindowID firstId);

  void AddFileToHistory(const wxString& file) override;
  void RemoveFileFromHistory(size_t i) override;
  void UseMenu(wxMenu* menu) override;
  void AddFilesToMenu() override;
  void AddFilesToMenu(wxMenu* menu) override;
  void Load(const wxConfigBase& config) override;
  void Save(wxConfigBase& config) override;

  // The menu item text of entry i ("&1 /path/file.bdg").
  static wxString EntryLabel(size_t i, const wxString& file);

private:
  void RefreshMenus();
  void RefreshMenu(wxMenu* menu);
  wxString m_strPlaceholder = "Recent File";
};
