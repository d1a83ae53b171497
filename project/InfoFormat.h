#pragma once
// The identity texts of the info view, shared by the desktop view and the
// command-line tool.

#include <string>

namespace qt40::project {

class CMU50Project;

struct CInfoColumn {
  std::string hwCode;
  std::string swCode;
  std::string opVersion;
  std::string password;
};

// "----" in every field when the column is not present. The same-password
// note ("yes (equality)") appears only in the file column.
CInfoColumn FormatInfoColumn(const CMU50Project& project, bool present, bool fileColumn);

// The parts, from the operating version v, hardware number h, hardware
// variant a, software number n and software version s.
std::string FormatOpVersion(int v);
std::string FormatHwCode(int v, int h, int a);
std::string FormatSwCode(int v, int n, int s);

}  // namespace qt40::project
