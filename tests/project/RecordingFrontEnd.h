/*
 * Stands in for the program's front end while a test runs: construction installs it through
 * SetFrontEnd and destruction puts back whatever was installed before, so instances must end in
 * the reverse order of their creation. Message boxes, pane texts and progress calls are appended
 * to the public vectors, and login prompts are answered from the logins queue.
 */
#pragma once
// A front end that keeps what the procedures show and answers the login
// question from a script.

#include <deque>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/FrontEnd.h"

class CRecordingFrontEnd : public qt40::CFrontEnd {
public:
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

  std::vector<std::string> messages;
  std::vector<std::pair<int, std::string>> paneTexts;
  std::vector<Progress> progress;
  std::deque<LoginAnswer> logins;
  std::vector<Offer> offers;

  CRecordingFrontEnd() { m_previous = qt40::SetFrontEnd(this); }
  ~CRecordingFrontEnd() override { qt40::SetFrontEnd(m_previous); }

  // Always confirms; the flags are ignored.
  int MessageBox(const std::string& text, unsigned) override {
    messages.push_back(text);
    return qt40::IDOK;
  }
  // Records what was offered before answering; an empty queue, or an answer with ok false, cancels
  // and leaves both arguments untouched.
  int Login(std::string& password, bool& samePasswordOnly) override {
    offers.push_back({password, samePasswordOnly});
    if (logins.empty()) return qt40::IDCANCEL;
    LoginAnswer answer = logins.front();
    logins.pop_front();
    if (!answer.ok) return qt40::IDCANCEL;
    if (answer.password) password = *answer.password;
    samePasswordOnly = answer.samePasswordOnly;
    return qt40::IDOK;
  }
  void SetPaneText(int paneId, const std::string& text) override { paneTexts.emplace_back(paneId, text); }
  void DrawProgress(int paneId, short done, short total) override {
    progress.push_back({paneId, done, total});
  }

private:
  qt40::CFrontEnd* m_previous = nullptr;
};
