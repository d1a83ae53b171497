#include "document/MailAttachment.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/SafeFile.h"
#include "project/ProjectFileIo.h"

namespace fs = std::filesystem;

CMailAttachment::~CMailAttachment() { Remove(); }

std::string CMailAttachment::AttachmentName(const std::string& pathName,
                                            const std::string& title) {
  if (!pathName.empty()) return fs::path(pathName).filename().string();
  std::string name = title;
  // The title becomes a file name inside our own folder: it must not climb out.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  if (name.empty() || name == "." || name == "..") name = "NEU";
  if (!fs::path(name).has_extension()) name += ".bdg";
  return name;
}

unsigned CMailAttachment::Prepare(const std::string& pathName, const std::string& title,
                                  bool modified, CMU50& mu50) {
  Remove();
  std::error_code ec;
  if (!pathName.empty() && !modified && fs::is_regular_file(pathName, ec)) {
    m_strPath = pathName;
    return 0;
  }

  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string folder = (base / "qt40-mail-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    m_strPath = folder;
    return qt40::FileErrorStringId(qt40::CauseFromErrno(errno));
  }
  m_strTempDir = folder;
  m_strPath = (fs::path(folder) / AttachmentName(pathName, title)).string();

  int projectValid = 1;  // the copy must not touch the document's flag
  return SaveProjectFile(m_strPath, mu50, projectValid);
}

void CMailAttachment::Remove() {
  if (m_strTempDir.empty()) return;
  ::unlink(m_strPath.c_str());
  ::rmdir(m_strTempDir.c_str());
  m_strTempDir.clear();
  m_strPath.clear();
}
