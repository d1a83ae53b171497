/*
 * Turns project files on disk into a CMU50Project and back, mapping each failure to the string id
 * of a user message. Loading reads the whole file with ReadProjectFileBytes, whose check of the
 * first bytes uses MayBeProjectFile, and then ReadProjectBytes runs SerializeProjectFile over an
 * archive on those bytes. Saving runs the other way: WriteProjectBytes serializes into a buffer
 * and WriteFileSafely puts it on disk. Archive exceptions and std::bad_alloc are caught here and
 * never leave these functions.
 */
#include "project/ProjectFileIo.h"

#include <new>

#include "platform/SafeFile.h"
#include "project/Archive.h"
#include "project/MU50Project.h"
#include "project/ProjectFile.h"

namespace qt40::project {

namespace {

// Causes meaning the bytes are no readable project (a foreign signature arrives as endOfFile) give
// the format message; any other cause, such as a generic archive error, gives the plain open
// failure.
unsigned ReadFailureId(const CArchiveException& e) {
  switch (e.m_cause) {
    case CArchiveException::endOfFile:
    case CArchiveException::badIndex:
    case CArchiveException::badClass:
    case CArchiveException::badSchema:
      return IDS_INVALID_FORMAT;
    default:
      return IDS_FAILED_TO_OPEN_DOC;
  }
}

}  // namespace

unsigned ReadProjectBytes(std::span<const uint8_t> bytes, CMU50Project& project, int& projectValid) {
  // Returns before any archive exists, so projectValid and the project stay untouched for a 0-byte
  // file.
  if (bytes.empty()) return 0;
  try {
    CArchive ar(bytes);
    SerializeProjectFile(ar, project, projectValid);
  } catch (const CArchiveException& e) {
    return ReadFailureId(e);
  } catch (const std::bad_alloc&) {
    return IDS_FAILED_TO_OPEN_DOC;
  }
  return 0;
}

// bytes is assigned only after serialization has finished, so after a thrown failure it keeps its
// previous content.
unsigned WriteProjectBytes(std::vector<uint8_t>& bytes, CMU50Project& project, int& projectValid) {
  try {
    CArchive ar;
    SerializeProjectFile(ar, project, projectValid);
    bytes = ar.Buffer();
  } catch (const CArchiveException&) {
    return IDS_FAILED_TO_SAVE_DOC;
  } catch (const std::bad_alloc&) {
    return IDS_FAILED_TO_SAVE_DOC;
  }
  return 0;
}

unsigned ReadProjectFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
  const qt40::FileCause cause = qt40::ReadWholeFile(path, bytes, qt40::kReadLimitBytes, MayBeProjectFile);
  // A file over kReadLimitBytes or one refused by MayBeProjectFile reads as a format problem, not
  // as a file error.
  if (cause == qt40::FileCause::TooLarge || cause == qt40::FileCause::InvalidFile) return IDS_INVALID_FORMAT;
  if (cause != qt40::FileCause::None) return qt40::FileErrorStringId(cause);
  return 0;
}

unsigned LoadProjectFile(const std::string& path, CMU50Project& project, int& projectValid) {
  std::vector<uint8_t> bytes;
  if (unsigned failure = ReadProjectFileBytes(path, bytes); failure != 0) return failure;
  return ReadProjectBytes(bytes, project, projectValid);
}

unsigned SaveProjectFile(const std::string& path, CMU50Project& project, int& projectValid, bool replace) {
  // The content is built in memory first; only a complete record reaches the disk.
  std::vector<uint8_t> bytes;
  // Serialization works on a copy of the flag; the caller's projectValid takes the new value only
  // once the disk write has succeeded, so a failed save leaves it as it was.
  int valid = projectValid;
  if (unsigned id = WriteProjectBytes(bytes, project, valid); id != 0) return id;
  const qt40::FileCause cause = qt40::WriteFileSafely(path, bytes.data(), bytes.size(), replace);
  if (cause != qt40::FileCause::None) return qt40::FileErrorStringId(cause);
  projectValid = valid;
  return 0;
}

}  // namespace qt40::project
