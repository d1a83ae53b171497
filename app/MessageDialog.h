#pragma once
// The program's message box: the theme's icon beside the text and the
// buttons of the box. GTK 3's own message dialog no longer draws an icon, so
// the box is laid out here.
//
// The style takes the wxMessageDialog flags: wxOK, wxCANCEL, wxYES_NO, one
// wxICON_* flag, wxNO_DEFAULT, wxCANCEL_DEFAULT. ShowModal returns the id of
// the pressed button; Escape and the window's close button give wxID_CANCEL
// whatever the buttons are.

#include <wx/artprov.h>
#include <wx/dialog.h>

class CMessageDialog : public wxDialog {
public:
  CMessageDialog(wxWindow* parent, const wxString& text, const wxString& title, long style);

  // The art shown beside the text; empty when the box has no icon.
  const wxArtID& IconArt() const { return m_iconArt; }

  // Name of the picture control, for finding it among the children.
  static constexpr const char* kIconName = "messageIcon";

private:
  void OnButton(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);

  wxArtID m_iconArt;
};
