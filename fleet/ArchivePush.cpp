/*
 * Pushes the archive's main branch to a remote. When the remote refuses because it holds versions
 * this archive lacks, the remote's branch is fetched into a private ref, the local commits are
 * replayed on it, and the push is tried again. Push and Fetch share CRemoteCall, which holds the
 * agent-credential and refused-reference callbacks. Rebase first stops when both sides changed the
 * same path since their merge base. It then calls Replay for each local commit, oldest first, and
 * moves the branch only if it still points at the local head it read.
 */
#include "fleet/ArchivePush.h"

#include <set>
#include <vector>

#include "fleet/EngineeringArchive.h"
#include "fleet/GitHandles.h"

namespace qt40::fleet {
namespace {

using CGitRemote = CGitHandle<git_remote, git_remote_free>;

constexpr const char* kBranch = "refs/heads/main";
// Where the remote's branch is fetched to: no branch of the archive's own.
constexpr const char* kUpstream = "refs/qt40/upstream";
// Each attempt is one push and, when it is refused, one fetch and rebase; after the third refused
// push the loop ends with an error.
constexpr int kAttempts = 3;

// Always returns false, so callers can write "return Failed(...)" or "ok || Failed(...)";
// libgit2's last error text is appended to what.
bool Failed(const std::string& what, std::string& error) {
  error = what + ": " + GitErrorText();
  return false;
}

// What one call to the remote keeps: the tries of the ssh agent and the
// remote's refusal of the branch.
struct CRemoteCall {
  // Counts credential requests within one remote call, so the agent is asked once and a repeated
  // request does not retry the same key.
  int tries = 0;
  // Stays empty unless the remote sends a status for a reference.
  std::string refused;
  git_remote_callbacks callbacks = GIT_REMOTE_CALLBACKS_INIT;
  CRemoteCall();
};

// A key from the user's ssh agent for ssh remotes; the others need none or
// take it from the URL.
int AgentCredentials(git_credential** out, const char*, const char* user, unsigned int allowed, void* payload) {
  int& tries = static_cast<CRemoteCall*>(payload)->tries;
  // The agent is asked on the first request only, and only when ssh keys are allowed, with "git"
  // as the user when the URL names none; every other request passes back to libgit2.
  if (!(allowed & GIT_CREDENTIAL_SSH_KEY) || tries++ > 0) return GIT_PASSTHROUGH;
  return git_credential_ssh_key_from_agent(out, user ? user : "git");
}

// A reference the remote refused, with its reason.
int UpdateReference(const char* ref, const char* status, void* payload) {
  // A null status means the reference was accepted; a non-null one is kept as "ref: reason", and a
  // later refusal replaces an earlier one.
  if (status) static_cast<CRemoteCall*>(payload)->refused = std::string(ref) + ": " + status;
  return 0;
}

CRemoteCall::CRemoteCall() {
  callbacks.credentials = AgentCredentials;
  callbacks.push_update_reference = UpdateReference;
  // The payload points at this object, so it must stay in place during the remote call; Push and
  // Fetch keep it on their stack for the whole call.
  callbacks.payload = this;
}

// Pushes the branch; refused true when the remote has versions this
// archive lacks.
bool Push(git_remote* remote, bool& refused, std::string& error) {
  CRemoteCall call;
  git_push_options options = GIT_PUSH_OPTIONS_INIT;
  options.callbacks = call.callbacks;
  // The refspec is a writable array because git_strarray holds char*. It has no "+", so the remote
  // refuses when it has commits that main lacks.
  char refPair[] = "refs/heads/main:refs/heads/main";
  char* refNames[] = {refPair};
  const git_strarray refMapping = {refNames, 1};
  refused = false;
  if (const int status = git_remote_push(remote, &refMapping, &options); status != 0) {
    // A remote on a path says so itself; one over the network through the
    // reference's status below.
    const git_error* last = git_error_last();
    const std::string message = last && last->message ? last->message : "";
    // A remote on a local path reports the rejection as an error code or message. In that case the
    // function returns true with refused set, so the caller fetches and rebases instead of
    // failing.
    refused = status == GIT_ENONFASTFORWARD || message.find("not present locally") != std::string::npos ||
              message.find("non-fast") != std::string::npos;
    return refused || Failed("the push to the remote failed", error);
  }
  // A network remote lets the push call succeed and refuses per reference; error is filled in for
  // the caller even though true is returned.
  refused = !call.refused.empty();
  if (refused) error = "the remote refused " + call.refused;
  return true;
}

bool Fetch(git_remote* remote, std::string& error) {
  CRemoteCall call;
  git_fetch_options options = GIT_FETCH_OPTIONS_INIT;
  options.callbacks = call.callbacks;
  // The leading "+" lets each fetch overwrite refs/qt40/upstream whatever it held, since that ref
  // only mirrors the remote.
  char refPair[] = "+refs/heads/main:refs/qt40/upstream";
  char* refNames[] = {refPair};
  const git_strarray refMapping = {refNames, 1};
  return git_remote_fetch(remote, &refMapping, &options, nullptr) == 0 || Failed("the fetch failed", error);
}

// The paths that differ between two commits' trees (a null commit: none).
bool PathsChanged(git_repository* repo, git_commit* from, git_commit* to, std::set<std::string>& paths) {
  git_tree* rawFrom = nullptr;
  git_tree* rawTo = nullptr;
  // With a null from, rawFrom stays null and the diff is taken against an empty tree, so every
  // path in to counts as changed.
  if ((from && git_commit_tree(&rawFrom, from) != 0) || git_commit_tree(&rawTo, to) != 0) return false;
  CGitTree treeFrom(rawFrom);
  CGitTree treeTo(rawTo);
  git_diff* rawDiff = nullptr;
  if (git_diff_tree_to_tree(&rawDiff, repo, rawFrom, rawTo, nullptr) != 0) return false;
  CGitDiff diff(rawDiff);
  for (size_t i = 0; i < git_diff_num_deltas(rawDiff); ++i) {
    const git_diff_delta* delta = git_diff_get_delta(rawDiff, i);
    // The old path is used when the new side carries none.
    paths.insert(delta->new_file.path ? delta->new_file.path : delta->old_file.path);
  }
  return true;
}

// Replays one commit's changes onto base; out gets the new commit.
bool Replay(git_repository* repo, git_commit* commit, git_commit* base, git_oid& out, std::string& error) {
  // For a root commit rawParent stays null, so the diff runs from an empty tree and every file of
  // the commit is added onto base.
  git_commit* rawParent = nullptr;
  if (git_commit_parentcount(commit) > 0 && git_commit_parent(&rawParent, commit, 0) != 0)
    return Failed("the archive cannot be read", error);
  CGitCommit parent(rawParent);
  git_tree *rawParentTree = nullptr, *rawTree = nullptr, *rawBaseTree = nullptr;
  if ((parent && git_commit_tree(&rawParentTree, rawParent) != 0) || git_commit_tree(&rawTree, commit) != 0 ||
      git_commit_tree(&rawBaseTree, base) != 0)
    return Failed("the archive cannot be read", error);
  CGitTree parentTree(rawParentTree), tree(rawTree), baseTree(rawBaseTree);
  git_diff* rawDiff = nullptr;
  if (git_diff_tree_to_tree(&rawDiff, repo, rawParentTree, rawTree, nullptr) != 0)
    return Failed("the archive cannot be read", error);
  CGitDiff diff(rawDiff);
  git_index* rawIndex = nullptr;
  // The index starts as base's tree; only the paths this commit touched are then changed in it.
  if (git_index_new(&rawIndex) != 0 || git_index_read_tree(rawIndex, rawBaseTree) != 0)
    return Failed("the archive cannot be written", error);
  CGitIndex index(rawIndex);
  for (size_t i = 0; i < git_diff_num_deltas(rawDiff); ++i) {
    const git_diff_delta* delta = git_diff_get_delta(rawDiff, i);
    if (delta->status == GIT_DELTA_DELETED) {
      if (git_index_remove(rawIndex, delta->old_file.path, 0) != 0)
        return Failed("the archive cannot be written", error);
      continue;
    }
    // Only mode, blob id and path are set: the blob is already in the repository, so no file
    // content is read.
    git_index_entry entry{};
    entry.mode = delta->new_file.mode;
    entry.id = delta->new_file.id;
    entry.path = delta->new_file.path;
    if (git_index_add(rawIndex, &entry) != 0) return Failed("the archive cannot be written", error);
  }
  git_oid treeId;
  git_tree* rawNewTree = nullptr;
  if (git_index_write_tree_to(&treeId, rawIndex, repo) != 0 || git_tree_lookup(&rawNewTree, repo, &treeId) != 0)
    return Failed("the archive cannot be written", error);
  CGitTree newTree(rawNewTree);
  // The update-ref argument is null, so the commit is written but no reference moves; Rebase moves
  // the branch once, at the end.
  const git_commit* parents[1] = {base};
  return git_commit_create(&out, repo, nullptr, git_commit_author(commit), git_commit_committer(commit), nullptr,
                           git_commit_message(commit), rawNewTree, 1, parents) == 0 ||
         Failed("the archive cannot be written", error);
}

// This archive's commits since it last shared with the remote, replayed on
// the remote's branch; the branch then points at the last of them.
bool Rebase(git_repository* repo, std::string& error) {
  git_oid ours, theirs, base;
  if (git_reference_name_to_id(&ours, repo, kBranch) != 0 || git_reference_name_to_id(&theirs, repo, kUpstream) != 0)
    return Failed("the archive cannot be read", error);
  // With no common ancestor, shared is false and rawBase stays null. Both whole trees then count
  // as changed, so any path the two share, other than .gitattributes, stops the rebase.
  const bool shared = git_merge_base(&base, repo, &ours, &theirs) == 0;
  git_revwalk* rawWalk = nullptr;
  if (git_revwalk_new(&rawWalk, repo) != 0) return Failed("the archive cannot be read", error);
  CGitRevwalk walk(rawWalk);
  // Topological order reversed gives oldest first, and hiding theirs keeps only commits the remote
  // lacks. Example: ours A-B-C and theirs A-D give mine = [B, C], replayed as D-B'-C'.
  git_revwalk_sorting(rawWalk, GIT_SORT_TOPOLOGICAL | GIT_SORT_REVERSE);
  git_revwalk_push(rawWalk, &ours);
  git_revwalk_hide(rawWalk, &theirs);
  std::vector<git_oid> mine;
  for (git_oid id; git_revwalk_next(&id, rawWalk) == 0;) mine.push_back(id);

  // The devices both stations changed since they shared: the remote's
  // version and this one's cannot both be the newest.
  git_commit *rawTheirs = nullptr, *rawBase = nullptr, *rawOurs = nullptr;
  if (git_commit_lookup(&rawTheirs, repo, &theirs) != 0 || git_commit_lookup(&rawOurs, repo, &ours) != 0 ||
      (shared && git_commit_lookup(&rawBase, repo, &base) != 0))
    return Failed("the archive cannot be read", error);
  CGitCommit theirsCommit(rawTheirs), baseCommit(rawBase), oursCommit(rawOurs);
  std::set<std::string> theirPaths, ourPaths;
  if (!PathsChanged(repo, rawBase, rawTheirs, theirPaths) || !PathsChanged(repo, rawBase, rawOurs, ourPaths))
    return Failed("the archive cannot be read", error);
  for (const std::string& path : ourPaths) {
    // A .gitattributes changed on both sides does not stop the rebase; Replay then writes this
    // side's blob for it.
    if (path != ".gitattributes" && theirPaths.count(path)) {
      // "LINE/ADDRESS/engineering.bdg" gives "LINE/ADDRESS"; a path with no "/" is reported whole.
      error = "another station pushed a version of " + path.substr(0, path.rfind('/')) +
              " too; fetch its versions and back the device up again";
      return false;
    }
  }

  CGitCommit head(nullptr);
  git_commit* rawHead = nullptr;
  // The replay chain starts at the remote's tip, and each replayed commit becomes the base of the
  // next.
  if (git_commit_lookup(&rawHead, repo, &theirs) != 0) return Failed("the archive cannot be read", error);
  head.reset(rawHead);
  for (const git_oid& id : mine) {
    git_commit* rawCommit = nullptr;
    if (git_commit_lookup(&rawCommit, repo, &id) != 0) return Failed("the archive cannot be read", error);
    CGitCommit commit(rawCommit);
    git_oid replayed;
    if (!Replay(repo, rawCommit, head.get(), replayed, error)) return false;
    git_commit* rawNext = nullptr;
    if (git_commit_lookup(&rawNext, repo, &replayed) != 0) return Failed("the archive cannot be read", error);
    head.reset(rawNext);
  }
  git_reference* moved = nullptr;
  // Force is set, but the move only succeeds if the branch still equals ours, so a commit made
  // meanwhile is not dropped silently.
  if (git_reference_create_matching(&moved, repo, kBranch, git_commit_id(head.get()), 1, &ours,
                                    "qt40: versions replayed on the remote's") != 0)
    return Failed("the archive cannot be written", error);
  git_reference_free(moved);
  return true;
}

}  // namespace

bool PushArchive(CEngineeringArchive& archive, const std::string& remoteName, std::string& error) {
  git_repository* repo = archive.Repository();
  git_remote* raw = nullptr;
  // remoteName is tried first as a remote of the archive, then as a URL or path through an
  // anonymous remote.
  if (git_remote_lookup(&raw, repo, remoteName.c_str()) != 0 &&
      git_remote_create_anonymous(&raw, repo, remoteName.c_str()) != 0)
    return Failed("the remote " + remoteName + " cannot be used", error);
  CGitRemote remote(raw);
  git_oid head;
  // With no main branch there is nothing to push, and that counts as success.
  if (git_reference_name_to_id(&head, repo, kBranch) != 0) return true;  // no version to share yet
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    bool refused = false;
    if (!Push(remote.get(), refused, error)) return false;
    if (!refused) return true;
    // The fetch or rebase reason, such as a device both stations changed, is kept after the
    // prefix.
    if (!Fetch(remote.get(), error) || !Rebase(repo, error)) {
      error = "the push to " + remoteName + " was refused and could not be redone: " + error;
      return false;
    }
  }
  error = "the push to " + remoteName + " was refused " + std::to_string(kAttempts) +
          " times: other stations keep pushing; run again";
  return false;
}

}  // namespace qt40::fleet
