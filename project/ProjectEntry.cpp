#include "project/ProjectEntry.h"

#include "project/Archive.h"
#include "project/ScrambleText.h"

namespace qt40::project {

void CProjectEntry::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The count is a word: a longer list could not be read back as written.
    if (size() > 0xFFFF) throw CArchiveException(CArchiveException::generic);
    ar.WriteWord(static_cast<uint16_t>(size()));
    for (const std::string& text : *this) {
      std::string scrambled = text;
      ScrambleText(scrambled);
      ar.WriteString(scrambled);
    }
    return;
  }
  const uint16_t count = ar.ReadWord();
  clear();
  // Every text takes at least its length byte: a count that cannot fit in
  // what is left fails before anything is allocated.
  if (count > ar.Remaining()) throw CArchiveException(CArchiveException::endOfFile);
  resize(count);
  for (std::string& text : *this) {
    text = ar.ReadString();
    ScrambleText(text);
  }
}

}  // namespace qt40::project
