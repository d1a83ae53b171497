/*
 * Builds a device's archived version, its project bytes and identity JSON, and writes and reads
 * the commit messages that name versions. The message writers and VersionEntries share EntryLine's
 * format, and parsing relies on its suffixes and their order. MessageFields reads the "Name:
 * value" lines, and CurrentUser, CurrentHost and Sha256Hex supply values for them.
 */
#include "fleet/ArchiveVersion.h"

#include <openssl/evp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "fleet/ProjectReport.h"
#include "project/InfoFormat.h"
#include "project/MU50Project.h"
#include "project/ProjectFileIo.h"

namespace qt40::fleet {
namespace {

constexpr const char* kUnexpected = " (unexpected)";
constexpr const char* kStripped = " (password stripped)";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string EntryLine(const CVersionEntry& entry) {
  // The unexpected suffix comes before the stripped one, e.g. "changed: ttyUSB0/3 (unexpected)
  // (password stripped)"; VersionEntries removes them in the reverse order.
  return entry.kind + ": " + entry.place + (entry.unexpected ? kUnexpected : "") + (entry.stripped ? kStripped : "");
}

}  // namespace

CJson IdentityFileJson(const std::string& place, const CMU50Project& project, bool stripped) {
  CJson document = NewJsonDocument();
  document["place"] = JsonUtf8Text(place);
  AddDeviceIdentityJson(document, &project);
  document["passwordStripped"] = stripped;
  return document;
}

bool MakeDeviceVersion(const std::string& place, const CMU50Project& project, bool stripPassword,
                       CDeviceVersion& version, std::string& error) {
  // Working on a copy leaves the caller's project, password included, untouched.
  CMU50Project copy;
  copy.CopyFrom(project);
  // Marked stripped only when there was a password to take out, so a device without one is never
  // marked.
  const bool stripped = stripPassword && !copy.m_strProjectPassword.empty();
  if (stripped) copy.m_strProjectPassword.clear();
  std::vector<uint8_t> bytes;
  int valid = 1;
  if (WriteProjectBytes(bytes, copy, valid) != 0) {
    error = "the engineering of " + place + " cannot be written as a project file";
    return false;
  }
  std::ostringstream identity;
  // The identity comes from the caller's project, not the stripped copy, with the stripped flag
  // written beside it.
  WriteJsonDocument(identity, IdentityFileJson(place, project, stripped));
  version = {place, std::string(bytes.begin(), bytes.end()), identity.str(), stripped};
  return true;
}

std::string BackupCommitMessage(const std::vector<CVersionEntry>& entries, const std::string& user,
                                const std::string& host) {
  int added = 0;
  int changed = 0;
  // Any kind other than "new" counts as changed: entries new, changed, download give "backup: 1
  // new, 2 changed".
  for (const CVersionEntry& entry : entries) (entry.kind == "new" ? added : changed) += 1;
  std::string message = "backup: " + std::to_string(added) + " new, " + std::to_string(changed) + " changed\n\n";
  for (const CVersionEntry& entry : entries) message += EntryLine(entry) + "\n";
  return message + "User: " + user + "\nHost: " + host + "\n";
}

std::string DownloadCommitMessage(const CVersionEntry& entry, const std::string& projectName,
                                  const std::string& sha256, bool readBackEqual, const std::string& user,
                                  const std::string& host) {
  // A file name is one line of the message, whatever it holds.
  std::string name = projectName;
  // A line break in the name would start a new line that VersionEntries or MessageFields could
  // read as an entry or a field.
  for (char& c : name)
    if (c == '\n' || c == '\r') c = '?';
  return "download: " + entry.place + " from " + name + "\n\n" + EntryLine(entry) + "\nProject: " + name +
         "\nProject-SHA-256: " + sha256 + "\nRead-back: " + (readBackEqual ? "equal" : "different") +
         "\nUser: " + user + "\nHost: " + host + "\n";
}

std::vector<CVersionEntry> VersionEntries(const std::string& message) {
  std::vector<CVersionEntry> entries;
  std::istringstream in(message);
  std::string line;
  // Skipping the subject also keeps a download subject, which starts with "download: ", from being
  // read as an entry whose place ends in " from NAME".
  std::getline(in, line);  // the subject repeats the body
  while (std::getline(in, line)) {
    CVersionEntry entry;
    for (const char* kind : {"new", "changed", "download"})
      if (line.rfind(std::string(kind) + ": ", 0) == 0) entry.kind = kind;
    if (entry.kind.empty()) continue;
    std::string place = line.substr(entry.kind.size() + 2);
    // The stripped suffix is written last, so it is removed first; that exposes the unexpected
    // suffix before it.
    if ((entry.stripped = EndsWith(place, kStripped))) place.resize(place.size() - std::string(kStripped).size());
    if ((entry.unexpected = EndsWith(place, kUnexpected)))
      place.resize(place.size() - std::string(kUnexpected).size());
    entry.place = place;
    entries.push_back(entry);
  }
  return entries;
}

std::map<std::string, std::string> MessageFields(const std::string& message) {
  std::map<std::string, std::string> fields;
  std::istringstream in(message);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const size_t colon = line.find(": ");
    // Keys hold no space. Entry lines such as "new: A/1" also pass and are stored under their
    // kind, with a later line of the same key replacing an earlier one.
    if (colon == std::string::npos || line.find(' ') < colon) continue;
    fields[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return fields;
}

std::string CurrentUser() {
  // The account name for the real uid comes first; USER is used only when there is no passwd
  // entry, and "unknown" when both are missing.
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name) return entry->pw_name;
  const char* user = std::getenv("USER");
  return user && *user ? user : "unknown";
}

std::string CurrentHost() {
  char name[256] = {};
  // The size passed leaves the zeroed last byte as a terminator even when a long name is cut off.
  if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
  return name;
}

std::string Sha256Hex(const void* data, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A failed digest gives an empty string. Otherwise each byte becomes two digits, high nibble
  // first: 0x3f gives "3f".
  if (EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr) != 1) return {};
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace qt40::fleet
