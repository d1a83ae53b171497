/*
 * Lays out a message box by hand: a horizontal row holding an optional theme icon and the wrapped
 * text, above a standard button sizer whose buttons come from the style flags. IconArtOf maps the
 * first matching icon flag to an art id, and an empty id means no picture. The default button is
 * chosen from the buttons that exist and then adjusted by the default flags. The three handlers
 * bound last all end the modal loop, and act only while it runs.
 */
#include "app/MessageDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

// Checked in this order, so with several icon flags set, error wins over question, question over
// warning, and so on.
wxArtID IconArtOf(long style) {
  if (style & wxICON_ERROR) return wxART_ERROR;
  if (style & wxICON_QUESTION) return wxART_QUESTION;
  if (style & wxICON_WARNING) return wxART_WARNING;
  if (style & wxICON_INFORMATION) return wxART_INFORMATION;
  return {};
}

}  // namespace

CMessageDialog::CMessageDialog(wxWindow* parent, const wxString& text, const wxString& title, long style)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_iconArt(IconArtOf(style)) {
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  if (!m_iconArt.empty()) {
    // The message-box client asks the theme for its dialog-size icon.
    const wxBitmapBundle icon = wxArtProvider::GetBitmapBundle(m_iconArt, wxART_MESSAGE_BOX);
    auto* picture = new wxStaticBitmap(this, wxID_ANY, icon, wxDefaultPosition, wxDefaultSize, 0, kIconName);
    body->Add(picture, 0, wxALIGN_TOP | wxRIGHT, FromDIP(12));
  }
  auto* label = new wxStaticText(this, wxID_ANY, wxString());
  // Shown as it is: an ampersand in a message is no mnemonic.
  label->SetLabelText(text);
  // Long messages wrap at 400 DIP, which fixes the box's width before Fit.
  label->Wrap(FromDIP(400));
  body->Add(label, 1, wxALIGN_CENTER_VERTICAL);

  auto* buttons = new wxStdDialogButtonSizer();
  const auto addButton = [&](int id) {
    auto* button = new wxButton(this, id);
    buttons->AddButton(button);
    return button;
  };
  wxButton* yes = (style & wxYES) ? addButton(wxID_YES) : nullptr;
  wxButton* no = (style & wxNO) ? addButton(wxID_NO) : nullptr;
  // OK is added whenever neither Yes nor No is, so such a box still has a button. Example:
  // wxYES_NO gives Yes and No; wxCANCEL alone gives OK and Cancel.
  wxButton* ok = (!yes && !no) || (style & wxOK) ? addButton(wxID_OK) : nullptr;
  wxButton* cancel = (style & wxCANCEL) ? addButton(wxID_CANCEL) : nullptr;
  // Realize arranges the added buttons in the platform's order.
  buttons->Realize();

  // Yes is preferred, else OK; the flags then move the default only to a button that exists, and
  // Cancel is checked last, so it wins when both flags are set.
  wxButton* preferred = yes ? yes : ok;
  if ((style & wxNO_DEFAULT) && no) preferred = no;
  if ((style & wxCANCEL_DEFAULT) && cancel) preferred = cancel;
  preferred->SetDefault();
  preferred->SetFocus();

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(body, 1, wxEXPAND | wxALL, FromDIP(12));
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(12));
  SetSizerAndFit(top);
  CentreOnParent();

  // Clicks from the child buttons reach this handler by propagation.
  Bind(wxEVT_BUTTON, &CMessageDialog::OnButton, this);
  Bind(wxEVT_CHAR_HOOK, &CMessageDialog::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMessageDialog::OnClose, this);
}

void CMessageDialog::OnButton(wxCommandEvent& event) {
  // The pressed button's own id becomes ShowModal's result.
  if (IsModal()) EndModal(event.GetId());
}

void CMessageDialog::OnCharHook(wxKeyEvent& event) {
  // Other keys are skipped so the dialog's normal key handling still runs.
  if (event.GetKeyCode() == WXK_ESCAPE && IsModal()) EndModal(wxID_CANCEL);
  else event.Skip();
}

void CMessageDialog::OnClose(wxCloseEvent&) {
  // Not skipped, so the close ends the modal loop with wxID_CANCEL, as Escape does.
  if (IsModal()) EndModal(wxID_CANCEL);
}
