#pragma once
// Reading and safe writing of whole files, with failures told as the causes
// the file error texts are numbered by (string 61856 + cause).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qt40 {

enum class FileCause : int {
  None = 0, Generic = 1, NotFound = 2, BadPath = 3, TooManyOpen = 4, AccessDenied = 5,
  InvalidFile = 6, RemoveCurrentDir = 7, DirectoryFull = 8, BadSeek = 9, HardIO = 10,
  SharingViolation = 11, LockViolation = 12, DiskFull = 13, EndOfFile = 14,
};

inline constexpr unsigned kFileErrorStringBase = 61856;
inline unsigned FileErrorStringId(FileCause cause) {
  return kFileErrorStringBase + static_cast<unsigned>(cause);
}

FileCause CauseFromErrno(int err);

// Reads the whole file.
FileCause ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

// Writes the content to a temporary file beside path, flushes and fsyncs it,
// renames it over path and fsyncs the folder. On any failure the temporary
// file is removed and path is left exactly as it was.
FileCause WriteFileSafely(const std::string& path, const void* data, size_t size);

}  // namespace qt40
