/*
 * Holds a fixed table of English texts keyed by string id and looks one up by id. Texts keep their
 * %1 and %2 marks; this lookup fills none of them.
 */
#include "cli/BuiltInTexts.h"

#include "resources/QT40Ids.h"

namespace qt40::cli {
namespace {

// Pairs a string id with its text. The table is a constexpr array of string literals, so the
// pointers handed out stay valid for the whole program.
struct CText {
  unsigned id;
  const char* text;
};

// As the English module words them.
constexpr CText kTexts[] = {
    {IDS_FAILED_TO_OPEN_DOC, "Failed to open document."},
    {IDS_FAILED_TO_SAVE_DOC, "Failed to save document."},
    {IDS_INVALID_FORMAT, "Unexpected file format."},
    {IDS_FILE_GENERIC, "An unexpected error occurred while accessing %1."},
    {IDS_FILE_NOT_FOUND, "%1 was not found."},
    {IDS_FILE_BAD_PATH, "%1 contains an invalid path."},
    {IDS_FILE_TOO_MANY_OPEN, "%1 could not be opened because there are too many open files."},
    {IDS_FILE_ACCESS_DENIED, "Access to %1 was denied."},
    {IDS_FILE_INVALID_FILE, "An invalid file handle was associated with %1."},
    {IDS_FILE_REMOVE_CURRENT, "%1 could not be removed because it is the current directory."},
    {IDS_FILE_DIRECTORY_FULL, "%1 could not be created because the directory is full."},
    {IDS_FILE_BAD_SEEK, "Seek failed on %1"},
    {IDS_FILE_HARD_IO, "A hardware I/O error was reported while accessing %1."},
    {IDS_FILE_SHARING, "A sharing violation occurred while accessing %1."},
    {IDS_FILE_LOCKING, "A locking violation occurred while accessing %1."},
    {IDS_FILE_DISK_FULL, "Disk full while accessing %1."},
    {IDS_FILE_END_OF_FILE, "An attempt was made to access %1 past its end."},
    {IDS_PORT_NOT_AVAILABLE, "The selected COM-Port is not available"},
    {IDS_NO_CONNECTION, "No connection possible."},
    {IDS_COMM_ERROR, "An error occured during communication.\n\nError:\t\t%1\nMessage:\t%2\n"},
    {IDS_DEVICE_MISMATCH, "The connected device does not match the selected type"},
    {IDS_PASSWORD_MISMATCH, "Password of engineering and device do not match.\nNo download possible."},
    {IDS_WRONG_PASSWORD,
     "Wrong password!\nIf you are not aware of the password,don't try it again!\nOtherwise the engineering "
     "gets lost"},
    {IDS_TOO_MANY_ATTEMPTS, "That was one too many"},
    {IDS_UPLOAD_OK, "The engineering was uploaded successfully from device."},
    {IDS_DOWNLOAD_OK, "The engineering was downloaded successfully to device."},
    {IDS_IDLE_MESSAGE, "Ready"},
    {IDS_STATUS_UPLOAD_INFO, "Upload info..."},
    {IDS_STATUS_UPLOAD_STRUCTURE, "Upload structure..."},
    {IDS_STATUS_UPLOAD_PARAMETER, "Upload parameter..."},
    {IDS_STATUS_DOWNLOAD, "Download..."},
    {IDS_YES, "yes"},
    {IDS_NO, "no"},
    {IDS_YES_EQUALITY, "yes (equality)"},
};

}  // namespace

// A linear scan over the 34 entries. The first entry with the id wins, so with a duplicate id the
// earlier text is returned.
const char* BuiltInText(unsigned id) {
  for (const CText& entry : kTexts)
    if (entry.id == id) return entry.text;
  // Any id outside the table gives nullptr, so a caller must check before printing.
  return nullptr;
}

}  // namespace qt40::cli
