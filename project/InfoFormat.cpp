/*
 * Turns a device's identity numbers into display texts. The operating version picks one of three
 * generations (30 and up, 21 to 29, below 21), and each generation fixes the version offset and
 * the code patterns. FormatInfoColumn combines these for one column, or fills "----" for an absent
 * device.
 */
#include "project/InfoFormat.h"

#include <cstdio>

#include "platform/ResourceSource.h"
#include "project/MU50Project.h"
#include "resources/QT40Ids.h"

namespace qt40::project {

namespace {

enum class Generation { oldest, middle, newest };

Generation GenerationOf(int v) {
  if (v >= 30) return Generation::newest;
  if (v >= 21) return Generation::middle;
  return Generation::oldest;
}

// Integer formatting of the C library is locale-free (no grouping flag used);
// the length comes from the result so that any character survives.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  char buffer[128];
  // snprintf returns the length it needed; a result of 128 or more is cut to 127 characters, and
  // an error or an empty result gives an empty string.
  const int length = std::snprintf(buffer, sizeof buffer, format, args...);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<size_t>(length) < sizeof buffer ? length : sizeof buffer - 1);
}

}  // namespace

std::string FormatOpVersion(int v) {
  long shown = v;
  switch (GenerationOf(v)) {
    // v=34 shows "4", v=25 shows "5", and v=12 shows "12".
    case Generation::newest: shown = static_cast<long>(v) - 30; break;
    case Generation::middle: shown = static_cast<long>(v) - 20; break;
    case Generation::oldest: break;
  }
  return Format("%ld", shown);
}

std::string FormatHwCode(int v, int h, int a) {
  // h=1507 splits into 15 and 07. With a=345, v=30 gives "MU50-215-07340", v=25 gives
  // "MU50-115-07000", and v=12 gives "6285-315-07001".
  const long high = h / 100;
  const long low = h % 100;
  switch (GenerationOf(v)) {
    case Generation::newest:
      return Format("MU50-2%02ld-%02ld%d%d0", high, low, (a % 1000) / 100, (a % 100) / 10);
    case Generation::middle:
      return Format("MU50-1%02ld-%02ld000", high, low);
    case Generation::oldest:
      break;
  }
  return Format("6285-3%02ld-%02ld001", high, low);
}

std::string FormatSwCode(int v, int n, int s) {
  if (GenerationOf(v) == Generation::newest) {
    // 48 is '0', so the thousands digit becomes a character; n=12 and s=2345 give "TQX-0012-2345".
    const int thousands = static_cast<unsigned char>(48 + s / 1000);
    return Format("TQX-%04d-%c%01d%02ld", n, thousands, (s % 1000) / 100, static_cast<long>(s % 100));
  }
  // n=12 and s=3 give "7539-846-01203".
  return Format("7539-846-%03ld%02ld", static_cast<long>(n % 1000), static_cast<long>(s));
}

CInfoColumn FormatInfoColumn(const CMU50Project& project, bool present, bool fileColumn) {
  CInfoColumn column;
  if (!present) {
    column.hwCode = column.swCode = column.opVersion = column.password = "----";
    return column;
  }
  const int v = project.m_nOpVersion;
  column.hwCode = FormatHwCode(v, project.m_nHwNumber, project.m_nHwVariant);
  column.swCode = FormatSwCode(v, project.m_nSwNumber, project.m_nSwVersion);
  column.opVersion = FormatOpVersion(v);
  unsigned passwordId = IDS_NO;
  if (project.m_nPasswordState != 0) {
    // IDS_YES_EQUALITY only in the file column with m_bSamePasswordOnly set; otherwise any nonzero
    // password state shows IDS_YES.
    passwordId = fileColumn && project.m_bSamePasswordOnly != 0 ? IDS_YES_EQUALITY : IDS_YES;
  }
  column.password = qt40::LoadResString(passwordId);
  return column;
}

}  // namespace qt40::project
