#pragma once
// One engineering of an MU50 device: its identity, its password data and the
// seven lists of answer texts that a download sends back unchanged.

#include <cstdint>
#include <string>
#include <vector>

#include "project/ProjectEntry.h"

namespace qt40::project {

class CArchive;

inline constexpr int kSlotCount = 1951;  // slot indexes 0..1950; slots are 1..1950

class CMU50Project {
public:
  // Stored in the file, never filled or evaluated.
  std::vector<uint8_t> m_reserved1;
  std::vector<uint8_t> m_reserved2;
  // Per slot index after an upload; not stored.
  std::vector<uint8_t> m_slotUsed;
  std::vector<uint16_t> m_slotType;

  CProjectEntry m_structure;       // "B4,n,0"
  CProjectEntry m_params85;        // "B2,n,85"
  CProjectEntry m_params80;        // "B2,n,80"
  CProjectEntry m_paramsIndexed;   // "B2,n,i"
  CProjectEntry m_paramsB3;        // "B3,n,0"
  CProjectEntry m_paramsSystem;    // "B2,0,85" and "c,0,35"
  CProjectEntry m_paramsExtended;  // "31,n,1" and "23,n,0"

  uint16_t m_nUsedSlots = 0;       // not stored
  int32_t m_nPasswordMode = 0;     // "21,0,4"
  int32_t m_nPasswordAttempts = 0; // "22,0,4"
  int32_t m_nPasswordState = 0;    // "23,0,4": 0 no password, 1 accepted, 2 protected
  int32_t m_nIdent21 = 0;
  int32_t m_nHwVariant = 0;
  int32_t m_nIdent23 = 0;
  int32_t m_nSwNumber = 0;
  int32_t m_nSwVersion = 0;
  int32_t m_nOpVersion = 0;        // normalised
  int32_t m_nIdent27 = 0;
  int32_t m_nHwNumber = 0;
  std::string m_strProjectPassword;
  int32_t m_bSamePasswordOnly = 0; // carried by the file envelope, not the record

  // The project record (identity, password, reserved arrays, the seven lists).
  void Serialize(CArchive& ar);
  // Empties the arrays and lists; integers and password stay.
  void Clear();
  // Copies everything except the reserved arrays.
  void CopyFrom(const CMU50Project& other);
};

}  // namespace qt40::project
