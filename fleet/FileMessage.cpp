#include "fleet/FileMessage.h"

#include <sys/stat.h>

#include "platform/ResourceSource.h"
#include "platform/SafeFile.h"

namespace qt40::fleet {

std::string FileErrorText(unsigned id, const std::string& path) {
  std::string text = LoadResString(id);
  text = text.empty() ? "File error " + std::to_string(id) + ": " + path : FormatResText(text, path);
  // The reason behind a denied access that no permission would change.
  struct stat info {};
  if (id == FileErrorStringId(FileCause::AccessDenied) && ::stat(path.c_str(), &info) == 0 &&
      !S_ISREG(info.st_mode))
    text += "\n" + path + (S_ISDIR(info.st_mode) ? " is a folder, not a file." : " is not a regular file.");
  return text;
}

}  // namespace qt40::fleet
