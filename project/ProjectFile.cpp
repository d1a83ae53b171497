#include "project/ProjectFile.h"

#include <algorithm>

#include "project/MU50Project.h"

namespace qt40::project {

namespace {
const char kSignatureV10[] = "QT40-V1.0";
const char kSignatureV11[] = "QT40-V1.1";
}  // namespace

void SerializeProjectFile(CArchive& ar, CMU50Project& project, int& projectValid) {
  if (ar.IsStoring()) {
    if (project.m_bSamePasswordOnly != 0) {
      ar.WriteString(kSignatureV11);
      ar.WriteInt(project.m_bSamePasswordOnly);
    } else {
      ar.WriteString(kSignatureV10);
    }
  } else {
    const std::string signature = ar.ReadString();
    if (signature == kSignatureV10) {
      project.m_bSamePasswordOnly = 0;
    } else if (signature == kSignatureV11) {
      project.m_bSamePasswordOnly = ar.ReadInt();
    } else {
      projectValid = 0;
      throw CArchiveException(CArchiveException::endOfFile);
    }
  }
  project.Serialize(ar);
  projectValid = 1;
}

bool MayBeProjectFile(std::span<const uint8_t> start) {
  // Both signatures are written as one-byte strings: the length, then the text.
  static constexpr char kSignatureStart[] = "\x09QT40-V";
  const size_t length = sizeof kSignatureStart - 1;
  // A string of 16-bit characters is read as well; only a one-byte one is told here.
  if (start.empty() || static_cast<uint8_t>(start[0]) == 0xFF) return true;
  const size_t compared = start.size() < length ? start.size() : length;
  return std::equal(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(compared), kSignatureStart);
}

}  // namespace qt40::project
