#pragma once
// Owning handles of libgit2's objects, and the library's set-up for the time
// an archive is open: every object is freed on every path out.

#include <git2.h>

#include <memory>
#include <string>

namespace qt40::fleet {

template <typename T, void (*Free)(T*)>
struct CGitDeleter {
  void operator()(T* object) const { Free(object); }
};

template <typename T, void (*Free)(T*)>
using CGitHandle = std::unique_ptr<T, CGitDeleter<T, Free>>;

using CGitRepository = CGitHandle<git_repository, git_repository_free>;
using CGitIndex = CGitHandle<git_index, git_index_free>;
using CGitTree = CGitHandle<git_tree, git_tree_free>;
using CGitTreeEntry = CGitHandle<git_tree_entry, git_tree_entry_free>;
using CGitCommit = CGitHandle<git_commit, git_commit_free>;
using CGitBlob = CGitHandle<git_blob, git_blob_free>;
using CGitObject = CGitHandle<git_object, git_object_free>;
using CGitReference = CGitHandle<git_reference, git_reference_free>;
using CGitSignature = CGitHandle<git_signature, git_signature_free>;
using CGitConfig = CGitHandle<git_config, git_config_free>;
using CGitRevwalk = CGitHandle<git_revwalk, git_revwalk_free>;
using CGitDiff = CGitHandle<git_diff, git_diff_free>;

// libgit2 initialised while one lives (the library counts them).
class CGitLibrary {
public:
  CGitLibrary();
  ~CGitLibrary();
  CGitLibrary(const CGitLibrary&) = delete;
  CGitLibrary& operator=(const CGitLibrary&) = delete;
};

// The message of the last libgit2 failure of this thread, or a general one.
std::string GitErrorText();

}  // namespace qt40::fleet
