/*
 * Lists the versions held in an engineering archive, or diffs the engineering of two commits.
 * Listing walks the log, expands each commit message into version entries and filters them by port
 * and address. Each entry gets the identity read from the commit's identity file and, for
 * downloads, project fields from the message. The resulting document is printed either as JSON or
 * as tab-separated lines. Diffing resolves one or two commit names, keeps changed paths that end
 * in /engineering.bdg, and writes a text diff for each wanted place.
 */
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/ArchiveSettings.h"
#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/TerminalFrontEnd.h"
#include "fleet/ArchivePlace.h"
#include "fleet/ArchiveVersion.h"
#include "fleet/EngineeringArchive.h"
#include "fleet/ProjectDiff.h"
#include "project/MU50Project.h"
#include "project/ProjectFileIo.h"

namespace qt40::cli {
namespace {

// The time is formatted in UTC with a Z suffix, so output does not depend on the local time zone.
std::string IsoTime(std::time_t when) {
  tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Whether a place is one the options ask for.
bool Wanted(const CHistoryOptions& options, const std::string& place) {
  // rfind starting at position 0 is a prefix test: the place must begin with the line name
  // followed by "/".
  if (!options.strPort.empty() && place.rfind(ArchiveLineName(options.strPort) + "/", 0) != 0) return false;
  // The part after the last '/' must equal the address in decimal; a place with no '/' compares
  // whole, because npos + 1 wraps to 0. A negative address matches any place.
  if (options.nAddress >= 0 && place.substr(place.rfind('/') + 1) != std::to_string(options.nAddress)) return false;
  return true;
}

// A version's engineering, or an empty project where the commit has none.
CMU50Project ProjectAt(const CEngineeringArchive& archive, const std::string& id, const std::string& path) {
  CMU50Project project;
  std::string error;
  // An empty id, such as a missing parent, gives an empty project, so a first version diffs
  // against nothing.
  if (id.empty()) return project;
  const auto bytes = archive.ReadFile(id, path, error);
  if (!bytes) return project;
  int valid = 0;
  const std::vector<uint8_t> data(bytes->begin(), bytes->end());
  (void)ReadProjectBytes(data, project, valid);
  return project;
}

int RunHistoryDiff(const CEngineeringArchive& archive, const CHistoryOptions& options, CTerminalFrontEnd& frontEnd) {
  std::string error;
  // With one name the diff runs against its parent; with two, the first name is side A. error
  // holds the last failure's text.
  std::string idB = archive.ResolveCommit(options.diff.back(), error);
  std::string idA = options.diff.size() == 2 ? archive.ResolveCommit(options.diff.front(), error)
                                             : archive.ParentOf(idB);
  // With one name, an empty A is allowed, because it means idB has no parent.
  if (idB.empty() || (options.diff.size() == 2 && idA.empty())) {
    frontEnd.WriteLine("qt40: " + error + ".");
    return kExitUsage;
  }
  std::vector<std::string> paths;
  if (!archive.ChangedPaths(idA, idB, paths, error)) {
    frontEnd.WriteLine("qt40: " + error + ".");
    return kExitFile;
  }
  bool differ = false;
  const std::string suffix = "/engineering.bdg";
  for (const std::string& path : paths) {
    // Only engineering files count, and the path must be longer than the suffix so that the place
    // is not empty.
    if (path.size() <= suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string place = path.substr(0, path.size() - suffix.size());
    if (!Wanted(options, place)) continue;
    const CMU50Project a = ProjectAt(archive, idA, path);
    const CMU50Project b = ProjectAt(archive, idB, path);
    std::ostringstream differences;
    // A false result means no difference, so the place is skipped.
    if (!WriteProjectDiff(differences, a, b)) continue;
    differ = true;
    // Commits show as their first 12 characters, and a missing A shows as "(none)".
    std::cout << "--- " << place << '@' << (idA.empty() ? "(none)" : idA.substr(0, 12)) << "\n+++ " << place << '@'
              << idB.substr(0, 12) << '\n'
              << differences.str();
  }
  return FinishStandardOutput(frontEnd, differ ? kExitDifferent : kExitOk);
}

}  // namespace

int RunHistoryCommand(const CHistoryOptions& options, CTerminalFrontEnd& frontEnd) {
  const std::string folder = ArchiveFolderToRead(options.strArchive);
  CEngineeringArchive archive;
  std::string error;
  if (!archive.Open(folder, error, false)) {
    frontEnd.WriteLine("qt40: " + error + ".");
    return kExitFile;
  }
  if (!options.diff.empty()) return RunHistoryDiff(archive, options, frontEnd);

  std::vector<CArchiveCommit> commits;
  if (!archive.Log(commits, error)) {
    frontEnd.WriteLine("qt40: " + error + ".");
    return kExitFile;
  }
  CJson document = NewJsonDocument();
  document["archive"] = JsonUtf8Text(folder);
  CJson& versions = document["versions"] = CJson::array();
  for (const CArchiveCommit& commit : commits) {
    const auto fields = MessageFields(commit.message);
    for (const CVersionEntry& entry : VersionEntries(commit.message)) {
      if (!Wanted(options, entry.place)) continue;
      const auto identityText = archive.ReadFile(commit.id, IdentityPath(entry.place), error);
      // Parsing does not throw: a missing file becomes "null", and bad text is discarded; both
      // turn into an empty object, so the value() calls below yield null.
      CJson identity = CJson::parse(identityText.value_or("null"), nullptr, false);
      if (identity.is_discarded() || !identity.is_object()) identity = CJson::object();
      CJson version{{"date", IsoTime(commit.when)},
                    {"commit", commit.id},
                    {"place", JsonUtf8Text(entry.place)},
                    {"kind", entry.kind},
                    {"unexpected", entry.unexpected},
                    {"passwordStripped", entry.stripped},
                    {"author", JsonUtf8Text(commit.author)},
                    {"info", identity.value("info", CJson())},
                    {"identity", identity.value("identity", CJson())},
                    {"passwordSet", identity.value("passwordSet", CJson())}};
      // Only downloads get project fields from the message: "Read-back" equal to "equal" gives
      // true, any other text gives false, and an absent field gives null.
      if (entry.kind == "download") {
        const auto field = [&fields](const char* name) {
          const auto it = fields.find(name);
          return it == fields.end() ? CJson() : JsonUtf8Text(it->second);
        };
        version["project"] = {{"file", field("Project")},
                              {"sha256", field("Project-SHA-256")},
                              {"readBackEqual", fields.count("Read-back") ? CJson(fields.at("Read-back") == "equal")
                                                                          : CJson()}};
      }
      versions.push_back(std::move(version));
    }
  }
  if (options.bJson) {
    WriteJsonDocument(std::cout, document);
    return FinishStandardOutput(frontEnd, kExitOk);
  }
  // The text form reads the JSON built above, so both forms list the same versions.
  for (const CJson& version : versions) {
    std::string kind = version["kind"].get<std::string>();
    if (version["unexpected"].get<bool>()) kind += " (unexpected)";
    if (version.contains("project"))
      kind += " of " + version["project"]["file"].get<std::string>() +
              (version["project"]["readBackEqual"] == true ? " (read-back equal)" : " (read-back different)");
    if (version["passwordStripped"].get<bool>()) kind += " (password stripped)";
    const CJson& info = version["info"];
    std::cout << version["date"].get<std::string>() << '\t' << version["commit"].get<std::string>().substr(0, 12)
              << '\t' << version["place"].get<std::string>() << '\t' << kind << '\t'
              << version["author"].get<std::string>() << '\t'
              << (info.is_object() ? info.value("hwCode", "") + '\t' + info.value("swCode", "") + '\t' +
                                         info.value("opVersionText", "")
                                   : std::string("\t\t"))
              << std::endl;
  }
  return FinishStandardOutput(frontEnd, kExitOk);
}

}  // namespace qt40::cli
