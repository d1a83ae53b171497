/*
 * Implements the engineering archive on a bare git repository through libgit2, with no working
 * tree or index file on disk. Open either makes and marks a new repository or accepts only one
 * that carries the qt40 mark, and an open that writes then runs Configure to point git's diff
 * driver at qt40's text view. Commit builds the next tree in an index held in memory, seeded from
 * the branch tip, and moves refs/heads/main only from that tip. ReadFile, ResolveCommit, ParentOf,
 * ChangedPaths and Log read back through LookUpCommit and the same branch. Each libgit2 object is
 * held in an owning handle, so every early return frees it.
 */
#include "fleet/EngineeringArchive.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fleet/ArchiveLock.h"

namespace qt40::fleet {
namespace {

// The mark in the repository's config that qt40 made it.
constexpr const char* kOwnerKey = "qt40.archive";
// The one branch every version is committed to and the history is read from; Open also names it as
// the initial head of a new repository.
constexpr const char* kBranch = "refs/heads/main";
// Written both to info/attributes and into each commit's tree, so diffs in this repository and in
// a clone route every .bdg file through the qt40 driver.
constexpr const char* kAttributes = "*.bdg diff=qt40\n";

// qt40 beside the running program (the desktop program's too), else the one
// on the search path: the text view of the engineering for git's diffs. Git
// appends a temporary file's name; read through standard input, the view
// names no such file, so two versions differ only where they do.
std::string ShowCommand() {
  std::error_code ec;
  // Where /proc/self/exe cannot be read, ec is set and the bare name on the search path is used
  // instead.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::filesystem::path qt40 = ec ? std::filesystem::path() : self.parent_path() / "qt40";
  std::string program = !qt40.empty() && std::filesystem::exists(qt40, ec) ? qt40.string() : "qt40";
  std::string quoted = "'";
  // Each single quote becomes '\'' to close, escape and reopen the shell quoting: /opt/it's/qt40
  // gives '/opt/it'\''s/qt40' show - <.
  for (char c : program) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "' show - <";
}

// Always returns false, so a caller can return Failed(...) directly; the libgit2 message of the
// failed call follows what.
bool Failed(const std::string& what, std::string& error) {
  error = what + ": " + GitErrorText();
  return false;
}

// Resolves any revision expression git accepts and peels it to a commit, so a tag that names a
// commit works while a tree or blob id is refused; the caller owns the returned commit, and error
// is set only on failure.
CGitCommit LookUpCommit(git_repository* repo, const std::string& rev, std::string& error) {
  git_object* object = nullptr;
  if (git_revparse_single(&object, repo, rev.c_str()) != 0) {
    error = "no version " + rev + " in the archive";
    return nullptr;
  }
  // Holds the parsed object only until the peel, which yields a separate object owned by the
  // returned handle.
  CGitObject owned(object);
  git_object* peeled = nullptr;
  if (git_object_peel(&peeled, object, GIT_OBJECT_COMMIT) != 0) {
    error = rev + " names no version of the archive";
    return nullptr;
  }
  return CGitCommit(reinterpret_cast<git_commit*>(peeled));
}

}  // namespace

bool CEngineeringArchive::Open(const std::string& folder, std::string& error, bool create) {
  // Stored before any check, so Folder() names the folder even after a failed open, and Configure
  // builds the path of info/attributes from it.
  m_strFolder = folder;
  // A folder that holds only the lock of the run that makes the archive is
  // still empty.
  std::error_code ec;
  // A path that exists but is no directory stays not empty and fails at the open below as a folder
  // that holds other files.
  bool empty = !std::filesystem::exists(folder, ec);
  if (!empty && std::filesystem::is_directory(folder, ec)) {
    empty = true;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
      empty = empty && entry.path().filename() == kArchiveLockFile;
  }
  git_repository* repo = nullptr;
  if (empty && !create) {
    error = "there is no archive in " + folder + " yet";
    return false;
  }
  if (empty) {
    git_repository_init_options options = GIT_REPOSITORY_INIT_OPTIONS_INIT;
    // MKPATH makes missing parent folders as well as the folder itself.
    options.flags = GIT_REPOSITORY_INIT_BARE | GIT_REPOSITORY_INIT_MKPATH;
    options.initial_head = "main";
    if (git_repository_init_ext(&repo, folder.c_str(), &options) != 0)
      return Failed("the archive " + folder + " cannot be made", error);
    m_repo.reset(repo);
    CGitConfig config;
    git_config* raw = nullptr;
    if (git_repository_config(&raw, repo) != 0) return Failed("the archive " + folder + " cannot be set up", error);
    config.reset(raw);
    // This mark is what a later Open checks before it accepts the folder; a repository without it
    // is refused.
    if (git_config_set_bool(raw, kOwnerKey, 1) != 0)
      return Failed("the archive " + folder + " cannot be set up", error);
    return Configure(error);
  }
  // NO_SEARCH keeps a folder that lies inside some other repository from being taken as that
  // repository.
  if (git_repository_open_ext(&repo, folder.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH,
                              nullptr) != 0) {
    error = folder + " is no archive of qt40: the folder holds other files (give a new or empty folder)";
    return false;
  }
  m_repo.reset(repo);
  git_config* raw = nullptr;
  int ours = 0;
  // If the config cannot be read, ours stays 0 and the repository counts as unmarked.
  if (git_repository_config_snapshot(&raw, repo) == 0) {
    CGitConfig config(raw);
    if (git_config_get_bool(&ours, raw, kOwnerKey) != 0) ours = 0;
  }
  // A run killed between making the repository and marking it left an
  // empty bare one beside its lock file: it is ours to finish.
  if (!ours && create && git_repository_is_bare(repo) && git_repository_is_empty(repo) == 1 &&
      std::filesystem::exists(std::filesystem::path(folder) / kArchiveLockFile, ec)) {
    git_config* writable = nullptr;
    if (git_repository_config(&writable, repo) == 0) {
      CGitConfig config(writable);
      ours = git_config_set_bool(writable, kOwnerKey, 1) == 0;
    }
  }
  // An unmarked repository is refused, and so is a marked one that is not bare; m_repo is released
  // so nothing later works on the refused repository.
  if (!ours || !git_repository_is_bare(repo)) {
    m_repo.reset();
    error = folder + " is a git repository that qt40 did not make; its archive needs a new or empty folder";
    return false;
  }
  // Only a run that writes versions sets the archive up: a reader may lack
  // the right to change it.
  return create ? Configure(error) : true;
}

bool CEngineeringArchive::Configure(std::string& error) {
  // The diff driver names the qt40 of this installation; a moved program
  // brings its new place along.
  git_config* raw = nullptr;
  if (git_repository_config(&raw, m_repo.get()) != 0) return Failed("the archive cannot be set up", error);
  CGitConfig config(raw);
  const std::string textconv = ShowCommand();
  git_buf current = GIT_BUF_INIT;
  // Compared first so that an unchanged installation leaves the config file untouched; a missing
  // key counts as different.
  const bool same = git_config_get_string_buf(&current, raw, "diff.qt40.textconv") == 0 &&
                    textconv == current.ptr;
  git_buf_dispose(&current);
  if (!same && git_config_set_string(raw, "diff.qt40.textconv", textconv.c_str()) != 0)
    return Failed("the archive cannot be set up", error);
  // A bare repository reads its attributes from info/, not from the tree.
  const std::filesystem::path attributes = std::filesystem::path(m_strFolder) / "info" / "attributes";
  std::error_code ec;
  // An existing attributes file is left as it is; the info folder is made first when missing.
  if (!std::filesystem::exists(attributes, ec)) {
    std::filesystem::create_directories(attributes.parent_path(), ec);
    std::ofstream(attributes) << kAttributes;
  }
  return true;
}

std::optional<std::string> CEngineeringArchive::ReadFile(const std::string& rev, const std::string& path,
                                                         std::string& error) const {
  // Cleared up front so that nullopt with an empty error means the commit lacks the file, the one
  // case below that skips Failed.
  error.clear();
  CGitCommit commit = LookUpCommit(m_repo.get(), rev, error);
  if (!commit) return std::nullopt;
  git_tree* rawTree = nullptr;
  if (git_commit_tree(&rawTree, commit.get()) != 0) {
    Failed("the archive cannot be read", error);
    return std::nullopt;
  }
  CGitTree tree(rawTree);
  git_tree_entry* rawEntry = nullptr;
  // A missing path is the only nullopt without a reason; a path that names a folder passes here
  // and fails at the blob lookup with one.
  if (git_tree_entry_bypath(&rawEntry, tree.get(), path.c_str()) != 0) return std::nullopt;
  CGitTreeEntry entry(rawEntry);
  git_blob* rawBlob = nullptr;
  if (git_blob_lookup(&rawBlob, m_repo.get(), git_tree_entry_id(entry.get())) != 0) {
    Failed("the archive cannot be read", error);
    return std::nullopt;
  }
  CGitBlob blob(rawBlob);
  return std::string(static_cast<const char*>(git_blob_rawcontent(blob.get())),
                     static_cast<size_t>(git_blob_rawsize(blob.get())));
}

std::string CEngineeringArchive::ResolveCommit(const std::string& rev, std::string& error) const {
  CGitCommit commit = LookUpCommit(m_repo.get(), rev, error);
  if (!commit) return {};
  // GIT_OID_HEXSZ digits plus the terminator; git_oid_tostr returns this buffer, which is copied
  // into the returned string before it goes out of scope.
  char hex[GIT_OID_HEXSZ + 1];
  return git_oid_tostr(hex, sizeof hex, git_commit_id(commit.get()));
}

std::string CEngineeringArchive::ParentOf(const std::string& id) const {
  std::string error;
  // The lookup's reason is dropped: an unknown id and a first commit both give an empty result,
  // and only the first of several parents is named.
  CGitCommit commit = LookUpCommit(m_repo.get(), id, error);
  if (!commit || git_commit_parentcount(commit.get()) == 0) return {};
  char hex[GIT_OID_HEXSZ + 1];
  return git_oid_tostr(hex, sizeof hex, git_commit_parent_id(commit.get(), 0));
}

bool CEngineeringArchive::ChangedPaths(const std::string& idA, const std::string& idB,
                                       std::vector<std::string>& paths, std::string& error) const {
  // An empty id leaves its tree null, which git_diff_tree_to_tree takes as the empty tree, so
  // ChangedPaths("", id, ...) lists every file of id.
  CGitTree trees[2];
  const std::string* ids[2] = {&idA, &idB};
  for (int i = 0; i < 2; ++i) {
    if (ids[i]->empty()) continue;
    CGitCommit commit = LookUpCommit(m_repo.get(), *ids[i], error);
    if (!commit) return false;
    git_tree* raw = nullptr;
    if (git_commit_tree(&raw, commit.get()) != 0) return Failed("the archive cannot be read", error);
    trees[i].reset(raw);
  }
  git_diff* raw = nullptr;
  if (git_diff_tree_to_tree(&raw, m_repo.get(), trees[0].get(), trees[1].get(), nullptr) != 0)
    return Failed("the archive cannot be read", error);
  CGitDiff diff(raw);
  for (size_t i = 0; i < git_diff_num_deltas(diff.get()); ++i) {
    const git_diff_delta* delta = git_diff_get_delta(diff.get(), i);
    // Paths are appended to whatever the caller's vector already holds; a delta's new path is
    // taken, its old one only when the new one is missing.
    paths.push_back(delta->new_file.path ? delta->new_file.path : delta->old_file.path);
  }
  return true;
}

bool CEngineeringArchive::Commit(const std::map<std::string, std::string>& files, const std::string& message,
                                 const std::string& authorName, const std::string& authorEmail,
                                 std::string& commitId, std::string& error, bool alwaysCommit) {
  commitId.clear();
  const std::string cannotWrite = "the archive " + m_strFolder + " cannot be written";
  // Both stay null when the branch does not exist yet, so the first commit has no parent and
  // starts from an empty index.
  CGitCommit parent;
  CGitTree parentTree;
  git_reference* rawHead = nullptr;
  if (git_reference_lookup(&rawHead, m_repo.get(), kBranch) == 0) {
    CGitReference head(rawHead);
    git_commit* raw = nullptr;
    if (git_commit_lookup(&raw, m_repo.get(), git_reference_target(head.get())) != 0)
      return Failed(cannotWrite, error);
    parent.reset(raw);
    git_tree* rawTree = nullptr;
    if (git_commit_tree(&rawTree, raw) != 0) return Failed(cannotWrite, error);
    parentTree.reset(rawTree);
  }
  // An index of our own in memory: the repository has no working tree, and
  // no index file of it can be left half-written.
  git_index* rawIndex = nullptr;
  if (git_index_new(&rawIndex) != 0) return Failed(cannotWrite, error);
  CGitIndex index(rawIndex);
  // Seeding the index with the tip's tree keeps every file not named in files as it was; the named
  // ones replace or add entries.
  if (parentTree && git_index_read_tree(rawIndex, parentTree.get()) != 0) return Failed(cannotWrite, error);
  std::map<std::string, std::string> all = files;
  // emplace keeps a .gitattributes the caller passed; otherwise each commit's tree carries the
  // attributes for clones.
  all.emplace(".gitattributes", kAttributes);
  for (const auto& [path, bytes] : all) {
    git_index_entry entry{};
    entry.mode = GIT_FILEMODE_BLOB;
    entry.path = path.c_str();
    entry.file_size = static_cast<uint32_t>(bytes.size());
    // Blobs go into the object store at once; if a later step fails they stay unreferenced and the
    // branch does not move.
    if (git_blob_create_from_buffer(&entry.id, m_repo.get(), bytes.data(), bytes.size()) != 0 ||
        git_index_add(rawIndex, &entry) != 0)
      return Failed(cannotWrite, error);
  }
  git_oid treeId;
  if (git_index_write_tree_to(&treeId, rawIndex, m_repo.get()) != 0) return Failed(cannotWrite, error);
  // Nothing new: no commit, the repository stays as it was.
  if (!alwaysCommit && parentTree && git_oid_equal(&treeId, git_tree_id(parentTree.get()))) return true;
  git_tree* rawTree = nullptr;
  if (git_tree_lookup(&rawTree, m_repo.get(), &treeId) != 0) return Failed(cannotWrite, error);
  CGitTree tree(rawTree);
  git_signature* rawSignature = nullptr;
  if (git_signature_now(&rawSignature, authorName.c_str(), authorEmail.c_str()) != 0)
    return Failed(cannotWrite, error);
  CGitSignature signature(rawSignature);
  // With no parent the count passed is 0, so the null entry is never read.
  const git_commit* parents[1] = {parent.get()};
  git_oid id;
  // The branch moves from the parent read above or not at all (another
  // writer in between fails this one instead of losing its version).
  if (git_commit_create(&id, m_repo.get(), kBranch, signature.get(), signature.get(), nullptr, message.c_str(),
                        tree.get(), parent ? 1 : 0, parents) != 0) {
    // A reference error means the branch no longer points at the parent read above or its lock is
    // held; any other failure is reported as a plain write failure.
    if (git_error_last() && git_error_last()->klass == GIT_ERROR_REFERENCE)
      return Failed("the archive " + m_strFolder + " is locked or was changed meanwhile", error);
    return Failed(cannotWrite, error);
  }
  char hex[GIT_OID_HEXSZ + 1];
  // Set only after the branch has moved, so a non-empty commitId names a commit on the branch.
  commitId = git_oid_tostr(hex, sizeof hex, &id);
  return true;
}

bool CEngineeringArchive::Log(std::vector<CArchiveCommit>& commits, std::string& error) const {
  git_reference* rawHead = nullptr;
  // A missing branch means an archive with no version yet: true, with nothing appended.
  if (git_reference_lookup(&rawHead, m_repo.get(), kBranch) != 0) return true;  // no version yet
  CGitReference head(rawHead);
  git_revwalk* rawWalk = nullptr;
  if (git_revwalk_new(&rawWalk, m_repo.get()) != 0) return Failed("the archive cannot be read", error);
  CGitRevwalk walk(rawWalk);
  // Topological order with time puts children before their parents, newest first; commits are
  // appended to the caller's vector.
  git_revwalk_sorting(rawWalk, GIT_SORT_TOPOLOGICAL | GIT_SORT_TIME);
  if (git_revwalk_push(rawWalk, git_reference_target(head.get())) != 0)
    return Failed("the archive cannot be read", error);
  git_oid id;
  while (git_revwalk_next(&id, rawWalk) == 0) {
    git_commit* raw = nullptr;
    if (git_commit_lookup(&raw, m_repo.get(), &id) != 0) return Failed("the archive cannot be read", error);
    CGitCommit commit(raw);
    const git_signature* author = git_commit_author(raw);
    char hex[GIT_OID_HEXSZ + 1];
    // The author's time and name are taken, not the committer's; the hex id is copied out of the
    // buffer before the next pass reuses it.
    commits.push_back({git_oid_tostr(hex, sizeof hex, &id), static_cast<std::time_t>(author->when.time),
                       std::string(author->name) + " <" + author->email + ">", git_commit_message(raw)});
  }
  return true;
}

}  // namespace qt40::fleet
