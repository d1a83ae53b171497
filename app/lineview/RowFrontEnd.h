#pragma once
// The front end of one row's download in the line view: questions and the
// login go to the window's own front end, as the Download command asks them;
// a message that only informs becomes the row's status instead of a box per
// device; the status bar and its progress are the main window's.

#include <string>

#include "platform/FrontEnd.h"

class CRowFrontEnd final : public qt40::CFrontEnd {
public:
  explicit CRowFrontEnd(qt40::CFrontEnd& window) : m_window(window) {}

  int MessageBox(const std::string& text, unsigned style) override;
  int Login(std::string& password, bool& samePasswordOnly) override;
  void SetPaneText(int paneId, const std::string& text) override;
  void DrawProgress(int paneId, short done, short total) override;

  // The messages that informed, on one line ("; " between them).
  const std::string& Messages() const { return m_strMessages; }

private:
  qt40::CFrontEnd& m_window;
  std::string m_strMessages;
};
