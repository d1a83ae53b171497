#pragma once
// Small helpers of the channel tests: a resource module holding the channel's
// message texts, a German locale.

#include <memory>
#include <string>
#include <vector>

#include "platform/ResourceModule.h"

// A module with the channel's three message texts.
std::unique_ptr<qt40::CResourceModule> ChannelMessageModule();

inline const char kNoConnection[] = "No connection possible.";
inline const char kPortNotAvailable[] = "The selected COM-Port is not available";
inline const char kCommError[] = "An error occured during communication.\n\nError:\t\t%1\nMessage:\t%2\n";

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
