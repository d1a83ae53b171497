/*
 * Provides the attachment file. Prepare either names the saved, unchanged document file or writes
 * the project into a fresh mkdtemp folder, after first clearing this user's older copies from the
 * temporary base. Remove runs from Prepare and from the destructor. It deletes only a copy whose
 * folder is still recorded, so it never deletes the document's own file or a kept copy.
 */
#include "document/MailAttachment.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/SafeFile.h"
#include "project/ProjectFileIo.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderPrefix = "qt40-mail-";

// Copies handed to the mail program by earlier Sends, once it surely has sent
// or dropped them. Only our own folders are touched.
void RemoveStaleCopies(const fs::path& base) {
  std::error_code ec;
  const auto limit = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path folder = it->path();
    if (folder.filename().string().rfind(kFolderPrefix, 0) != 0) continue;
    struct stat st {};
    // lstat does not follow links, so a link named like our folders is skipped, and so is a folder
    // owned by another user.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    std::error_code timeEc;
    // A folder is kept when its time cannot be read or when it was written within the last 24
    // hours.
    if (fs::last_write_time(folder, timeEc) >= limit || timeEc) continue;
    std::error_code removeEc;
    fs::remove_all(folder, removeEc);
  }
}

}  // namespace

CMailAttachment::~CMailAttachment() { Remove(); }

std::string CMailAttachment::AttachmentName(const std::string& pathName,
                                            const std::string& title) {
  if (!pathName.empty()) return fs::path(pathName).filename().string();
  std::string name = title;
  // The title becomes a file name inside our own folder: it must not climb out.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  // An empty title, '.' or '..' would not name a file inside the folder, so it is replaced by NEU.
  if (name.empty() || name == "." || name == "..") name = "NEU";
  if (!fs::path(name).has_extension()) name += ".bdg";
  return name;
}

unsigned CMailAttachment::Prepare(const std::string& pathName, const std::string& title,
                                  bool modified, qt40::project::CMU50Project& project) {
  Remove();
  std::error_code ec;
  if (!pathName.empty() && !modified && fs::is_regular_file(pathName, ec)) {
    m_strPath = pathName;
    return 0;
  }

  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  RemoveStaleCopies(base);
  std::string folder = (base / (std::string(kFolderPrefix) + "XXXXXX")).string();
  // mkdtemp fills in the XXXXXX in place. On failure Path() holds the template, so the message
  // names the folder that was meant.
  if (::mkdtemp(folder.data()) == nullptr) {
    m_strPath = folder;
    return qt40::FileErrorStringId(qt40::CauseFromErrno(errno));
  }
  m_strTempDir = folder;
  m_strPath = (fs::path(folder) / AttachmentName(pathName, title)).string();

  int projectValid = 1;  // the copy must not touch the document's flag
  return qt40::project::SaveProjectFile(m_strPath, project, projectValid);
}

void CMailAttachment::Remove() {
  if (m_strTempDir.empty()) return;
  ::unlink(m_strPath.c_str());
  ::rmdir(m_strTempDir.c_str());
  m_strTempDir.clear();
  m_strPath.clear();
}
