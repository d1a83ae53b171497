#pragma once
// A front end for the tests: keeps everything the core shows and answers its
// questions from a script. It is the front end in use while it lives.

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FrontEnd.h"

namespace qt40test {

class CRecordingFrontEnd : public qt40::CFrontEnd {
public:
  struct Box {
    std::string text;
    unsigned style;
  };
  struct LoginAnswer {
    bool ok = true;
    std::optional<std::string> password;  // nullopt: keep what is offered
    bool samePasswordOnly = false;
  };
  struct Offer {
    std::string password;
    bool samePasswordOnly;
  };
  struct Progress {
    int pane;
    short done, total;
  };

  CRecordingFrontEnd();
  ~CRecordingFrontEnd() override;
  CRecordingFrontEnd(const CRecordingFrontEnd&) = delete;
  CRecordingFrontEnd& operator=(const CRecordingFrontEnd&) = delete;

  // Message boxes answer from answers; when it is empty, a question is
  // answered IDYES and anything else IDOK.
  int MessageBox(const std::string& text, unsigned style) override;
  // The login answers from logins; IDCANCEL when it is empty.
  int Login(std::string& password, bool& samePasswordOnly) override;
  void SetPaneText(int paneId, const std::string& text) override;
  void DrawProgress(int paneId, short done, short total) override;

  std::vector<Box> boxes;
  std::vector<std::string> messages;  // the texts of boxes alone
  std::deque<int> answers;
  std::deque<LoginAnswer> logins;
  std::vector<Offer> offers;  // what each login showing offered
  std::vector<std::pair<int, std::string>> paneTexts;
  std::string messagePane;   // the latest text of each pane
  std::string progressPane;
  std::vector<Progress> progress;

private:
  qt40::CFrontEnd* m_pPrevious = nullptr;
};

}  // namespace qt40test
