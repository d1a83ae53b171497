#include "fleet/GitHandles.h"

namespace qt40::fleet {

CGitLibrary::CGitLibrary() {
  git_libgit2_init();
  // A version must survive a power cut as well as a kill: objects and the
  // moved branch reach the disk before the commit counts as made.
  git_libgit2_opts(GIT_OPT_ENABLE_FSYNC_GITDIR, 1);
}

CGitLibrary::~CGitLibrary() { git_libgit2_shutdown(); }

std::string GitErrorText() {
  const git_error* error = git_error_last();
  return error && error->message ? error->message : "unknown error of the git library";
}

}  // namespace qt40::fleet
