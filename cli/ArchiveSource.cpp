/*
 * Turns an "archive:PORT/ADDRESS[@REV]" source into a project. It splits off the revision and
 * address, opens the archive and reads the engineering file of that place at that revision. It
 * takes the stripped-password mark from the identity file kept beside it, and parses the bytes as
 * a project file. Each failure writes one "qt40:" line and returns a usage or file exit status.
 */
#include "cli/ArchiveSource.h"

#include <nlohmann/json.hpp>

#include "cli/ArchiveSettings.h"
#include "cli/ExitStatus.h"
#include "cli/TerminalFrontEnd.h"
#include "fleet/ArchiveFolder.h"
#include "fleet/ArchivePlace.h"
#include "fleet/EngineeringArchive.h"
#include "project/MU50Project.h"
#include "project/ProjectFileIo.h"

namespace qt40::cli {
namespace {

constexpr const char* kPrefix = "archive:";

}  // namespace

bool IsArchiveSource(const std::string& source) { return source.rfind(kPrefix, 0) == 0; }

int LoadArchiveSource(const std::string& source, const std::string& folder, CMU50Project& project, bool& stripped,
                      CTerminalFrontEnd& frontEnd) {
  std::string named = source.substr(std::string(kPrefix).size());
  std::string rev = "HEAD";
  // The last '@' splits off the revision, so "COM1/12@abc" gives named "COM1/12" and rev "abc";
  // with no '@' the revision stays HEAD.
  if (const size_t at = named.rfind('@'); at != std::string::npos) {
    rev = named.substr(at + 1);
    named.resize(at);
  }
  const size_t slash = named.rfind('/');
  int address = -1;
  // The address is the one or two digits after the last slash, and the port before it must not be
  // empty. "COM1/7" gives 7, while "COM1/123" (4 characters from the slash) and "/7" are refused.
  if (slash != std::string::npos && slash > 0 && slash + 1 < named.size() &&
      named.find_first_not_of("0123456789", slash + 1) == std::string::npos && named.size() - slash <= 3)
    address = std::stoi(named.substr(slash + 1));
  // A trailing '@' leaves rev empty, which is refused like a missing address.
  if (address < 0 || rev.empty()) {
    frontEnd.WriteLine("qt40: " + source +
                       " names no version: write archive:PORT/ADDRESS or archive:PORT/ADDRESS@REV.");
    return kExitUsage;
  }
  const std::string place = ArchivePlace(named.substr(0, slash), address);
  CEngineeringArchive archive;
  std::string error;
  if (!archive.Open(ArchiveFolderToRead(folder), error, false)) {
    frontEnd.WriteLine("qt40: " + error + ".");
    return kExitFile;
  }
  const auto bytes = archive.ReadFile(rev, EngineeringPath(place), error);
  if (!bytes) {
    frontEnd.WriteLine("qt40: " +
                       (error.empty() ? "the archive holds no engineering of " + place + " at " + rev : error) + ".");
    return kExitFile;
  }
  const auto identity = archive.ReadFile(rev, IdentityPath(place), error);
  // Parsing without exceptions: a missing identity becomes "{}" and malformed JSON is not an
  // object, so in both cases stripped comes out false.
  const nlohmann::json document = nlohmann::json::parse(identity.value_or("{}"), nullptr, false);
  stripped = document.is_object() && document.value("passwordStripped", false);
  int valid = 0;
  const std::vector<uint8_t> data(bytes->begin(), bytes->end());
  // A zero valid is refused as well as a failed read.
  if (ReadProjectBytes(data, project, valid) != 0 || !valid) {
    frontEnd.WriteLine("qt40: the version " + source + " is no project file.");
    return kExitFile;
  }
  return kExitOk;
}

}  // namespace qt40::cli
