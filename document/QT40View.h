#pragma once
// The info view: a form (template 104) showing the identity of the file's
// project and of the device last read, side by side.

#include <string>

#include <wx/docview.h>

namespace qt40::ui {
class CTemplateForm;
}
class CQT40Doc;

class CQT40View : public wxView {
public:
  CQT40View() = default;
  ~CQT40View() override;

  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC* dc) override;
  // Rebuilds the eight texts from the document; the hint is ignored.
  void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
  // First fill after the view was built (start-up, New, Open, language
  // switch): the update, then the host fits itself to the form.
  void OnInitialUpdate();
  void OnChangeFilename() override;
  bool OnClose(bool deleteWindow = true) override;

  CQT40Doc* GetDocument() const;
  qt40::ui::CTemplateForm* Form() const { return m_pForm; }

  std::string m_strDeviceHwCode;
  std::string m_strFileHwCode;
  std::string m_strDeviceOpVersion;
  std::string m_strFileOpVersion;
  std::string m_strDeviceSwCode;
  std::string m_strFileSwCode;
  std::string m_strDevicePassword;
  std::string m_strFilePassword;

private:
  void WriteControls();

  qt40::ui::CTemplateForm* m_pForm = nullptr;  // owned by the frame's window tree

  wxDECLARE_DYNAMIC_CLASS(CQT40View);
};
