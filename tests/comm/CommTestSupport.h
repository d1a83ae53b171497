#pragma once
// Small helpers of the channel tests: a resource module holding the channel's
// message texts, a front end that records message boxes, a German locale.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/FrontEnd.h"
#include "platform/ResourceModule.h"

// Compiled string table (.res bytes) with the given ids and ASCII texts.
std::vector<uint8_t> BuildStringRes(const std::map<unsigned, std::string>& strings);
// A module with the channel's three message texts.
std::unique_ptr<qt40::CResourceModule> ChannelMessageModule();

inline const char kNoConnection[] = "No connection possible.";
inline const char kPortNotAvailable[] = "The selected COM-Port is not available";
inline const char kCommError[] = "An error occured during communication.\n\nError:\t\t%1\nMessage:\t%2\n";

class CRecordingFrontEnd : public qt40::CFrontEnd {
public:
  struct CBox {
    std::string text;
    unsigned style;
  };
  std::vector<CBox> boxes;
  int MessageBox(const std::string& text, unsigned style) override {
    boxes.push_back({text, style});
    return qt40::IDOK;
  }
  int Login(std::string&, bool&) override { return qt40::IDCANCEL; }
  void SetPaneText(int, const std::string&) override {}
  void DrawProgress(int, short, short) override {}
};

// Switches LC_ALL to a German locale for its lifetime (building one with
// localedef in a temporary folder when the system has none); Active() is
// false when no German locale can be had.
class CGermanLocale {
public:
  CGermanLocale();
  ~CGermanLocale();
  bool Active() const { return m_bActive; }

private:
  bool m_bActive = false;
  std::string m_strPrevious;
};
