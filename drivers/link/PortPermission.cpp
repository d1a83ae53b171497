/*
 * Builds the message for a device that denied access, from its mode, owner and group as stat
 * reports them.
 */
#include "drivers/link/PortPermission.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

namespace qt40 {

std::string PermissionHint(const std::string& path) {
  const std::string text = "No permission to use " + path + ".";
  struct stat info {};
  // A device that stat cannot read gets the first sentence alone.
  if (::stat(path.c_str(), &info) != 0) return text;
  // Read and write are both needed; a group with both is the way in.
  if ((info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)) {
    const struct group* group = ::getgrgid(info.st_gid);
    const std::string name = group && group->gr_name ? group->gr_name : std::to_string(info.st_gid);
    return text + " Members of the group \"" + name +
           "\" may use it: add your user to that group and log in again.";
  }
  // Without group read and write the owner is named; uid 0 gets its own sentence instead of a name
  // lookup.
  if (info.st_uid == 0) return text + " Only root may use it.";
  const struct passwd* owner = ::getpwuid(info.st_uid);
  const std::string name = owner && owner->pw_name ? owner->pw_name : std::to_string(info.st_uid);
  return text + " Only the user \"" + name + "\" may use it.";
}

}  // namespace qt40
