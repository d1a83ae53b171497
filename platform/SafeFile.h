#pragma once
// Reading and safe writing of whole files, with failures told as the causes
// the file error texts are numbered by (string IDS_FILE_ERROR_BASE + cause).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "resources/QT40Ids.h"

namespace qt40 {

enum class FileCause : int {
  None = 0, Generic = 1, NotFound = 2, BadPath = 3, TooManyOpen = 4, AccessDenied = 5,
  InvalidFile = 6, RemoveCurrentDir = 7, DirectoryFull = 8, BadSeek = 9, HardIO = 10,
  SharingViolation = 11, LockViolation = 12, DiskFull = 13, EndOfFile = 14,
  // Not one of the texts: a file larger than the reader takes (or than memory
  // holds). Its text is the generic one unless the caller knows better.
  TooLarge = 100,
  // Not one of the texts either: something other than a regular file (a
  // folder, a device, a FIFO) where a file is read or replaced. Its text is
  // the one of a denied access.
  NotRegular = 101,
  // A file that must not be replaced is there: its text is the generic one.
  Exists = 102,
};

inline unsigned FileErrorStringId(FileCause cause) {
  if (cause == FileCause::TooLarge || cause == FileCause::Exists) cause = FileCause::Generic;
  if (cause == FileCause::NotRegular) cause = FileCause::AccessDenied;
  return IDS_FILE_ERROR_BASE + static_cast<unsigned>(cause);
}

FileCause CauseFromErrno(int err);

// More than any file this program reads can hold; a larger file (or an endless
// one, such as a device) is refused before it fills the memory.
inline constexpr size_t kReadLimitBytes = size_t{256} << 20;

// Reads the whole regular file (anything else gives NotRegular at once); one
// of more than maxBytes gives TooLarge and no bytes. acceptStart, when given,
// sees the first bytes read (up to 64 KiB) and refuses the file
// (InvalidFile) before the rest is read.
FileCause ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes,
                        size_t maxBytes = kReadLimitBytes,
                        const std::function<bool(std::span<const uint8_t>)>& acceptStart = {});

// The same for an open descriptor read to its end (a pipe, standard input):
// the limit and the start check as above; the descriptor stays open.
FileCause ReadWholeStream(int fd, std::vector<uint8_t>& bytes, size_t maxBytes = kReadLimitBytes,
                          const std::function<bool(std::span<const uint8_t>)>& acceptStart = {});

// Writes the content to a temporary file beside path, flushes and fsyncs it,
// renames it over path and fsyncs the folder. On any failure the temporary
// file is removed and path is left exactly as it was. A link is followed and
// the file it names replaced; a target that is not a regular file gives
// NotRegular. Without replace an existing path gives Exists, also when it
// appears while the content is written. Temporaries of the same target that
// killed saves left are removed first.
FileCause WriteFileSafely(const std::string& path, const void* data, size_t size, bool replace = true);

}  // namespace qt40
