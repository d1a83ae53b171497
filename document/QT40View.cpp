/*
 * Builds the info view's form inside the application's main window, fills it from the document and
 * passes title and size changes on to the host. OnCreate lets the frame, when it is a CViewHost,
 * prepare its client from a context describing this view, then creates the form from its template.
 * OnUpdate formats the file project and the device project into eight strings, and WriteControls
 * copies them into the form's labels by id. OnInitialUpdate runs that update and then has the host
 * fit itself to the form. The form pointer is cleared when the view closes with its window, so the
 * destructor only destroys a form still held.
 */
#include "document/QT40View.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "app/ui/TemplateForm.h"
#include "document/QT40Doc.h"
#include "document/ViewHost.h"
#include "project/InfoFormat.h"
#include "resources/QT40Ids.h"

using qt40::project::CInfoColumn;

wxIMPLEMENT_DYNAMIC_CLASS(CQT40View, wxView);

// A form still held here (OnClose never ran, or ran with deleteWindow false) goes with the view.
CQT40View::~CQT40View() {
  if (m_pForm) m_pForm->Destroy();
}

CQT40Doc* CQT40View::GetDocument() const {
  return dynamic_cast<CQT40Doc*>(wxView::GetDocument());
}

// The view has no frame of its own: it takes the top window, and creation fails when that is not a
// wxFrame.
bool CQT40View::OnCreate(wxDocument* doc, long) {
  auto* frame = dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow());
  if (!frame) return false;
  if (auto* host = dynamic_cast<CViewHost*>(frame)) {
    CCreateContext context;
    context.pNewViewClass = GetClassInfo();
    context.pCurrentDoc = doc;
    context.pNewDocTemplate = doc ? doc->GetDocumentTemplate() : nullptr;
    context.pLastView = this;
    context.pCurrentFrame = frame;
    host->OnCreateClient(context);
  }
  // When Create fails, the window is handed to Destroy and the unique_ptr releases it, so it is
  // not deleted a second time.
  auto form = std::make_unique<qt40::ui::CTemplateForm>();
  if (!form->Create(frame, IDD_QT40_FORM)) {
    form->Destroy();
    form.release();
    return false;
  }
  m_pForm = form.release();
  SetFrame(frame);
  frame->Layout();
  return true;
}

// Nothing is drawn here; the form's labels carry the content.
void CQT40View::OnDraw(wxDC*) {}

bool CQT40View::OnClose(bool deleteWindow) {
  if (deleteWindow && m_pForm) {
    m_pForm->Destroy();
    m_pForm = nullptr;
  }
  return true;
}

// Each column gets its own validity flag, so the file project and the read identity are shown
// independently; the last argument is true only for the file column.
void CQT40View::OnUpdate(wxView*, wxObject*) {
  const CQT40Doc* doc = GetDocument();
  if (!doc) return;
  const CInfoColumn file =
      FormatInfoColumn(doc->m_MU50.m_fileProject, doc->m_bProjectValid != 0, true);
  const CInfoColumn device =
      FormatInfoColumn(doc->m_MU50.m_deviceProject, doc->m_bDeviceInfoValid != 0, false);
  m_strFileHwCode = file.hwCode;
  m_strFileSwCode = file.swCode;
  m_strFileOpVersion = file.opVersion;
  m_strFilePassword = file.password;
  m_strDeviceHwCode = device.hwCode;
  m_strDeviceSwCode = device.swCode;
  m_strDeviceOpVersion = device.opVersion;
  m_strDevicePassword = device.password;
  WriteControls();
}

// A label missing from the form, or one that is not a wxStaticText, is skipped; the strings are
// taken as UTF-8.
void CQT40View::WriteControls() {
  if (!m_pForm) return;
  const std::pair<int, const std::string*> fields[] = {
      {IDC_DEVICE_HWCODE, &m_strDeviceHwCode},       {IDC_FILE_HWCODE, &m_strFileHwCode},
      {IDC_DEVICE_OPVERSION, &m_strDeviceOpVersion}, {IDC_FILE_OPVERSION, &m_strFileOpVersion},
      {IDC_DEVICE_SWCODE, &m_strDeviceSwCode},       {IDC_FILE_SWCODE, &m_strFileSwCode},
      {IDC_DEVICE_PASSWORD, &m_strDevicePassword},   {IDC_FILE_PASSWORD, &m_strFilePassword},
  };
  for (const auto& [id, text] : fields) {
    if (auto* label = dynamic_cast<wxStaticText*>(m_pForm->FindWindow(id)))
      label->SetLabelText(wxString::FromUTF8(text->c_str()));
  }
}

void CQT40View::OnChangeFilename() {
  if (auto* host = dynamic_cast<CViewHost*>(GetFrame())) host->OnDocumentTitleChanged(GetDocument());
}

// The update runs even without a form; only the host's fitting needs one.
void CQT40View::OnInitialUpdate() {
  OnUpdate(this, nullptr);
  if (!m_pForm) return;
  if (auto* host = dynamic_cast<CViewHost*>(GetFrame())) host->FitToForm(m_pForm, m_pForm->FormSize());
}
