#pragma once
// A drop-down list whose items each carry an integer value; the texts come
// from the current resource module by id.

#include <wx/choice.h>

class CStringComboBox : public wxChoice {
public:
  CStringComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);
  ~CStringComboBox() override;

  // Appends the string with that id (empty when missing) carrying value;
  // returns the new item's index.
  int AddItem(int value, unsigned stringId);

  // The number of items the opened list shows: the item count, or most when
  // it is positive and not above the count. The control keeps its width; its
  // list height becomes item height * shown + 2, returned in pixels.
  int SetDropHeight(int most);
  int DropItems() const { return m_nDropItems; }

  // Selects the first item carrying value and returns its index. Without such
  // an item: fallBack nonzero selects the first item and returns its value;
  // fallBack 0 clears the selection and returns -1.
  int SelectByValue(int value, int fallBack);

  // The selected item's value, -1 when nothing is selected.
  int GetSelectedValue() const;

private:
  int ValueAt(unsigned index) const;
  int m_nDropItems = 0;
};
