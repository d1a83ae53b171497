/*
 * Archives, empties and copies a project record. Serialize reads and writes the same fixed
 * sequence: the eleven integers, then the password cut or padded to 16 characters and scrambled,
 * then the two reserved arrays, then the seven lists. Neither the order of the integers nor the
 * order of the lists may change without breaking existing files. Clear and CopyFrom both leave the
 * reserved arrays as they are.
 */
#include "project/MU50Project.h"

#include "project/Archive.h"
#include "project/ScrambleText.h"

namespace qt40::project {

namespace {

constexpr size_t kPasswordLength = 16;

// Only trailing whitespace is removed, so leading spaces of a password survive; an all-space text
// becomes empty.
std::string TrimRightSpace(std::string text) {
  size_t end = text.size();
  while (end > 0) {
    const char c = text[end - 1];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') break;
    --end;
  }
  text.resize(end);
  return text;
}

}  // namespace

void CMU50Project::Serialize(CArchive& ar) {
  // Storing and loading walk this same array, so its order is the file layout.
  int32_t* const integers[] = {&m_nIdent21, &m_nHwVariant, &m_nSwNumber, &m_nIdent23,
                               &m_nSwVersion, &m_nOpVersion, &m_nIdent27, &m_nHwNumber,
                               &m_nPasswordMode, &m_nPasswordAttempts, &m_nPasswordState};
  CProjectEntry* const lists[] = {&m_structure, &m_params85, &m_paramsB3, &m_paramsIndexed,
                                  &m_params80, &m_paramsExtended, &m_paramsSystem};
  if (ar.IsStoring()) {
    for (int32_t* value : integers) ar.WriteInt(*value);
    // Example: "abc" is written as abc followed by 13 spaces, and a 20-character password loses
    // its last 4 characters.
    std::string password = m_strProjectPassword.substr(0, kPasswordLength);
    password.resize(kPasswordLength, ' ');
    ScrambleText(password);
    ar.WriteString(password);
    ar.WriteByteArray(m_reserved1);
    ar.WriteByteArray(m_reserved2);
  } else {
    for (int32_t* value : integers) *value = ar.ReadInt();
    std::string password = ar.ReadString();
    ScrambleText(password);
    // A longer stored string is cut to 16 characters. The padding spaces added on storing are then
    // trimmed, so a password that ends in spaces comes back without them.
    if (password.size() > kPasswordLength) password.resize(kPasswordLength);
    m_strProjectPassword = TrimRightSpace(std::move(password));
    m_reserved1 = ar.ReadByteArray();
    m_reserved2 = ar.ReadByteArray();
  }
  for (CProjectEntry* list : lists) list->Serialize(ar);
}

void CMU50Project::Clear() {
  m_reserved1.clear();
  m_reserved2.clear();
  // The slot tables are emptied as well, so Upload must size them again before it indexes them by
  // slot.
  m_slotUsed.clear();
  m_slotType.clear();
  for (CProjectEntry* list : {&m_structure, &m_params85, &m_params80, &m_paramsIndexed,
                              &m_paramsB3, &m_paramsSystem, &m_paramsExtended}) {
    list->clear();
  }
  // The used-slot count is reset together with the slot tables; the parameter passes take their
  // progress range from it.
  m_nUsedSlots = 0;
}

void CMU50Project::CopyFrom(const CMU50Project& other) {
  if (this == &other) return;
  // The same-password flag is copied although the record's Serialize does not store it.
  m_bSamePasswordOnly = other.m_bSamePasswordOnly;
  m_nUsedSlots = other.m_nUsedSlots;
  m_slotUsed = other.m_slotUsed;
  m_slotType = other.m_slotType;
  m_structure = other.m_structure;
  m_params85 = other.m_params85;
  m_params80 = other.m_params80;
  m_paramsIndexed = other.m_paramsIndexed;
  m_paramsB3 = other.m_paramsB3;
  m_paramsSystem = other.m_paramsSystem;
  m_paramsExtended = other.m_paramsExtended;
  m_nPasswordMode = other.m_nPasswordMode;
  m_nPasswordAttempts = other.m_nPasswordAttempts;
  m_nPasswordState = other.m_nPasswordState;
  m_nIdent21 = other.m_nIdent21;
  m_nHwVariant = other.m_nHwVariant;
  m_nIdent23 = other.m_nIdent23;
  m_nSwNumber = other.m_nSwNumber;
  m_nSwVersion = other.m_nSwVersion;
  m_nOpVersion = other.m_nOpVersion;
  m_nIdent27 = other.m_nIdent27;
  m_nHwNumber = other.m_nHwNumber;
  m_strProjectPassword = other.m_strProjectPassword;
  // m_reserved1 and m_reserved2 belong to the target and stay.
}

}  // namespace qt40::project
