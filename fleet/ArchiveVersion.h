#pragma once
// A device's version as the archive keeps it (its engineering and its
// identity), and the commit messages that say what a commit holds and why:
//
//   backup: 1 new, 1 changed               download: LINE/ADDRESS from NAME
//                                          
//   new: LINE/ADDRESS                      download: LINE/ADDRESS
//   changed: LINE/ADDRESS (unexpected)     Project: NAME
//   User: USER                             Project-SHA-256: HEX
//   Host: HOST                             Read-back: equal | different
//                                          User: USER
//                                          Host: HOST
//
// A version with the password taken out says "(password stripped)" after
// its place.

#include <map>
#include <string>
#include <vector>

#include "fleet/CoreNames.h"
#include "fleet/JsonDocument.h"

namespace qt40::project {
class CMU50Project;
}

namespace qt40::fleet {

struct CDeviceVersion {
  std::string place;
  std::string engineering;  // the .bdg bytes
  std::string identity;     // the identity file's text
  bool stripped = false;    // the password text was taken out
};

// The version of project at the place: its .bdg as an upload writes it,
// without the password text when stripPassword (the identity file still
// says whether the device has one). False with the reason when it cannot be
// written.
bool MakeDeviceVersion(const std::string& place, const CMU50Project& project, bool stripPassword,
                       CDeviceVersion& version, std::string& error);

// The identity file's document.
CJson IdentityFileJson(const std::string& place, const CMU50Project& project, bool stripped);

// One device named by a commit message.
struct CVersionEntry {
  std::string kind;   // new, changed, download
  std::string place;
  bool unexpected = false;  // changed with no download on record
  bool stripped = false;
};

std::string BackupCommitMessage(const std::vector<CVersionEntry>& entries, const std::string& user,
                                const std::string& host);
std::string DownloadCommitMessage(const CVersionEntry& entry, const std::string& projectName,
                                  const std::string& sha256, bool readBackEqual, const std::string& user,
                                  const std::string& host);

// The devices a commit message names, and its "Name: value" lines.
std::vector<CVersionEntry> VersionEntries(const std::string& message);
std::map<std::string, std::string> MessageFields(const std::string& message);

// The user who runs the program and the machine's name.
std::string CurrentUser();
std::string CurrentHost();

// The SHA-256 of bytes, as 64 hex digits.
std::string Sha256Hex(const void* data, size_t size);

}  // namespace qt40::fleet
