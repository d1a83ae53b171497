#include "project/ProjectFile.h"

#include "project/MU50.h"

namespace {
const char kSignatureV10[] = "QT40-V1.0";
const char kSignatureV11[] = "QT40-V1.1";
}  // namespace

void SerializeProjectFile(CArchive& ar, CMU50& mu50, int& projectValid) {
  CMU50Project& project = mu50.m_fileProject;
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
  mu50.Serialize(ar);
  projectValid = 1;
}
