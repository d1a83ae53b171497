/*
 * A wxChoice whose items each carry an int in their client data, cast through intptr_t. AddItem
 * stores the value and ValueAt reads it back. SelectByValue and GetSelectedValue work by value
 * instead of by index.
 */
#include "app/ui/StringComboBox.h"

#include <cstdint>

#include "platform/ResourceSource.h"

CStringComboBox::CStringComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size)
    : wxChoice(parent, id, pos, size) {}

CStringComboBox::~CStringComboBox() = default;

int CStringComboBox::AddItem(int value, unsigned stringId) {
  const std::string text = qt40::LoadResString(stringId);
  return Append(wxString::FromUTF8(text.c_str()),
                reinterpret_cast<void*>(static_cast<intptr_t>(value)));
}

int CStringComboBox::SetDropHeight(int most) {
  const int count = static_cast<int>(GetCount());
  // For example, with 10 items, most 4 keeps 4, while most 0 or most 12 falls back to 10.
  m_nDropItems = (most > 0 && most <= count) ? most : count;
  // The desktop's list opens as high as its items need; what is kept here is
  // the height the list is asked to take.
  return GetCharHeight() * m_nDropItems + 2;
}

int CStringComboBox::SelectByValue(int value, int fallBack) {
  for (unsigned i = 0; i < GetCount(); ++i) {
    if (ValueAt(i) == value) {
      SetSelection(static_cast<int>(i));
      return static_cast<int>(i);
    }
  }
  // This fall-back returns the first item's value, not its index 0, unlike the found case above.
  if (fallBack && GetCount() > 0) {
    SetSelection(0);
    return ValueAt(0);
  }
  SetSelection(wxNOT_FOUND);
  return -1;
}

int CStringComboBox::GetSelectedValue() const {
  const int selection = GetSelection();
  if (selection == wxNOT_FOUND) return -1;
  return ValueAt(static_cast<unsigned>(selection));
}

int CStringComboBox::ValueAt(unsigned index) const {
  return static_cast<int>(reinterpret_cast<intptr_t>(GetClientData(index)));
}
