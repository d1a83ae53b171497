#pragma once
// The engineering archive: a bare git repository whose commits are the
// versions of the devices' engineering, read and written through libgit2 so
// that every git client, server and web front end reads it too.
//
// Layout of a commit's tree:
//   .gitattributes            *.bdg files diff as the text `qt40 show` prints
//   PORT/ADDRESS/engineering.bdg   the device's project file, as an upload writes it
//   PORT/ADDRESS/identity.json     its identity (fleet/ArchiveVersion.h)

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fleet/GitHandles.h"

namespace qt40::fleet {

// One commit as the history lists it.
struct CArchiveCommit {
  std::string id;  // full hex
  std::time_t when = 0;
  std::string author;  // "name <email>"
  std::string message;
};

class CEngineeringArchive {
public:
  // Opens the archive in folder, making it (and the folder) when the folder
  // is missing or empty when create. False with the reason for a folder
  // that holds something else, also a git repository qt40 did not make.
  bool Open(const std::string& folder, std::string& error, bool create = true);
  const std::string& Folder() const { return m_strFolder; }
  // The repository, for the parts that share it with other stations.
  git_repository* Repository() const { return m_repo.get(); }

  // The bytes of path in the commit rev names ("HEAD", a hex id, "HEAD~2",
  // ...). nullopt with no error when the commit lacks the file; nullopt
  // with the reason when rev names no commit.
  std::optional<std::string> ReadFile(const std::string& rev, const std::string& path, std::string& error) const;

  // The full id of the commit rev names; empty with the reason.
  std::string ResolveCommit(const std::string& rev, std::string& error) const;
  // The id of rev's first parent; empty for the first commit.
  std::string ParentOf(const std::string& id) const;

  // The paths that differ between two commits (an empty id: the empty tree).
  bool ChangedPaths(const std::string& idA, const std::string& idB, std::vector<std::string>& paths,
                    std::string& error) const;

  // One commit on the branch with files (path -> bytes) added or replaced,
  // by authorName <authorEmail>; commitId gets its id. The branch moves
  // only when every object is written, so a kill leaves the last version.
  // Files that change nothing make no commit (commitId empty) unless
  // alwaysCommit: an event that must be on record even so.
  bool Commit(const std::map<std::string, std::string>& files, const std::string& message,
              const std::string& authorName, const std::string& authorEmail, std::string& commitId,
              std::string& error, bool alwaysCommit = false);

  // Every commit of the branch, newest first.
  bool Log(std::vector<CArchiveCommit>& commits, std::string& error) const;

private:
  bool Configure(std::string& error);

  CGitLibrary m_library;
  CGitRepository m_repo;
  std::string m_strFolder;
};

}  // namespace qt40::fleet
