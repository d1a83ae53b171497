#include "document/QT40View.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "app/ui/TemplateForm.h"
#include "document/QT40Doc.h"
#include "document/ViewHost.h"
#include "project/InfoFormat.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQT40View, wxView);

namespace {
constexpr unsigned kInfoForm = 104;

constexpr int kFileHwCode = 1036;
constexpr int kFileSwCode = 1037;
constexpr int kFileOpVersion = 1038;
constexpr int kFilePassword = 1045;
constexpr int kDeviceHwCode = 1039;
constexpr int kDeviceSwCode = 1040;
constexpr int kDeviceOpVersion = 1041;
constexpr int kDevicePassword = 1047;
}  // namespace

CQT40View::~CQT40View() {
  if (m_pForm) m_pForm->Destroy();
}

CQT40Doc* CQT40View::GetDocument() const {
  return dynamic_cast<CQT40Doc*>(wxView::GetDocument());
}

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
  auto form = std::make_unique<qt40::ui::CTemplateForm>();
  if (!form->Create(frame, kInfoForm)) {
    form->Destroy();
    form.release();
    return false;
  }
  m_pForm = form.release();
  SetFrame(frame);
  frame->Layout();
  return true;
}

void CQT40View::OnDraw(wxDC*) {}

bool CQT40View::OnClose(bool deleteWindow) {
  if (deleteWindow && m_pForm) {
    m_pForm->Destroy();
    m_pForm = nullptr;
  }
  return true;
}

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

void CQT40View::WriteControls() {
  if (!m_pForm) return;
  const std::pair<int, const std::string*> fields[] = {
      {kDeviceHwCode, &m_strDeviceHwCode},       {kFileHwCode, &m_strFileHwCode},
      {kDeviceOpVersion, &m_strDeviceOpVersion}, {kFileOpVersion, &m_strFileOpVersion},
      {kDeviceSwCode, &m_strDeviceSwCode},       {kFileSwCode, &m_strFileSwCode},
      {kDevicePassword, &m_strDevicePassword},   {kFilePassword, &m_strFilePassword},
  };
  for (const auto& [id, text] : fields) {
    if (auto* label = dynamic_cast<wxStaticText*>(m_pForm->FindWindow(id)))
      label->SetLabelText(wxString::FromUTF8(text->c_str()));
  }
}

void CQT40View::OnChangeFilename() {
  if (auto* host = dynamic_cast<CViewHost*>(GetFrame())) host->OnDocumentTitleChanged(GetDocument());
}

void CQT40View::OnInitialUpdate() {
  OnUpdate(this, nullptr);
  if (!m_pForm) return;
  if (auto* host = dynamic_cast<CViewHost*>(GetFrame())) host->FitToForm(m_pForm, m_pForm->FormSize());
}
