#pragma once
// What a view needs from the window it lives in, without knowing its class.

#include <wx/gdicmn.h>

class wxClassInfo;
class wxDocument;
class wxDocTemplate;
class wxFrame;
class wxView;
class wxWindow;

// Everything needed to build another view like the current one.
struct CCreateContext {
  wxClassInfo* pNewViewClass = nullptr;
  wxDocument* pCurrentDoc = nullptr;
  wxDocTemplate* pNewDocTemplate = nullptr;
  wxView* pLastView = nullptr;
  wxFrame* pCurrentFrame = nullptr;
};

class CViewHost {
public:
  virtual ~CViewHost() = default;
  // A view is about to build its client window in the host.
  virtual void OnCreateClient(const CCreateContext& context) = 0;
  // After the first update of a view: lay out the bars again, shrink the host
  // so that the client area is no larger than formSize, centre it.
  virtual void FitToForm(wxWindow* client, const wxSize& formSize) = 0;
  // The document's name changed; the host's title shows it.
  virtual void OnDocumentTitleChanged(wxDocument* doc) = 0;
};
