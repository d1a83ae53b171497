#pragma once
// The file that Send attaches: the document's own file when it is saved and
// unchanged, else a copy of the project written under the attachment name into
// a private folder of the user's temporary folder. The copy and its folder go
// away with this object unless it was handed over with Keep: the desktop's
// mail tool returns before the mail program has read the file, so a copy
// handed over stays until a later Send clears copies older than a day.

#include <string>

namespace qt40::project {
class CMU50Project;
}

class CMailAttachment {
public:
  CMailAttachment() = default;
  ~CMailAttachment();
  CMailAttachment(const CMailAttachment&) = delete;
  CMailAttachment& operator=(const CMailAttachment&) = delete;

  // The name the recipient sees: the file name of the document's path, or for
  // a document without one its title, with ".bdg" appended when the title has
  // no extension.
  static std::string AttachmentName(const std::string& pathName, const std::string& title);

  // Chooses or writes the file. 0, or the string id of the failure as
  // SaveProjectFile gives it (%1 = Path()). The document is not changed.
  unsigned Prepare(const std::string& pathName, const std::string& title, bool modified,
                   qt40::project::CMU50Project& project);

  // The mail program has the copy now: it outlives this object.
  void Keep() { m_strTempDir.clear(); }

  const std::string& Path() const { return m_strPath; }
  bool IsTemporary() const { return !m_strTempDir.empty(); }

private:
  void Remove();

  std::string m_strPath;
  std::string m_strTempDir;
};
