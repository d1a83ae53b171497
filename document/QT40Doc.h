#pragma once
// The project document: one device record (file project and device project)
// and the flags that say which of the two the info view may show.

#include <wx/docview.h>

#include "project/MU50.h"

class CQT40Doc : public wxDocument {
public:
  CQT40Doc() = default;

  CMU50 m_MU50;
  int m_bDeviceInfoValid = 0;  // the device project holds a read identity
  int m_bProjectValid = 0;     // the file project holds a project

  // A new, empty file project; the device column stays as it is.
  bool OnNewDocument() override;
  bool OnOpenDocument(const wxString& file) override;

  // The first fill of every view (after New, Open and a rebuilt view).
  void SendInitialUpdate();

protected:
  // Reads a project file into the file project; on failure tells the user
  // why and leaves an empty file project.
  bool DoOpenDocument(const wxString& file) override;

private:
  wxDECLARE_DYNAMIC_CLASS(CQT40Doc);
};
