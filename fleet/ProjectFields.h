#pragma once
// The parts of a project the tool shows and compares, by the names used in
// its text and JSON output.

#include <cstdint>

#include "project/MU50Project.h"

namespace qt40::fleet {

struct CListField {
  const char* name;
  CProjectEntry CMU50Project::*member;
};

// In the order of the project file (and of the download).
inline constexpr CListField kProjectLists[] = {
    {"structure", &CMU50Project::m_structure},
    {"params85", &CMU50Project::m_params85},
    {"paramsB3", &CMU50Project::m_paramsB3},
    {"paramsIndexed", &CMU50Project::m_paramsIndexed},
    {"params80", &CMU50Project::m_params80},
    {"paramsExtended", &CMU50Project::m_paramsExtended},
    {"paramsSystem", &CMU50Project::m_paramsSystem},
};

struct CNumberField {
  const char* name;
  const char* request;  // the device value it holds
  int32_t CMU50Project::*member;
};

// In the order of the identity read.
inline constexpr CNumberField kIdentityFields[] = {
    {"ident21", "21,0,1", &CMU50Project::m_nIdent21},
    {"hwVariant", "22,0,1", &CMU50Project::m_nHwVariant},
    {"ident23", "23,0,1", &CMU50Project::m_nIdent23},
    {"swNumber", "24,0,1", &CMU50Project::m_nSwNumber},
    {"swVersion", "25,0,1", &CMU50Project::m_nSwVersion},
    {"opVersion", "26,0,1", &CMU50Project::m_nOpVersion},
    {"ident27", "27,0,1", &CMU50Project::m_nIdent27},
    {"hwNumber", "28,0,1", &CMU50Project::m_nHwNumber},
    {"passwordMode", "21,0,4", &CMU50Project::m_nPasswordMode},
    {"passwordAttempts", "22,0,4", &CMU50Project::m_nPasswordAttempts},
    {"passwordState", "23,0,4", &CMU50Project::m_nPasswordState},
};

// The signature a project file gets for this project.
inline const char* FileSignature(const CMU50Project& project) {
  return project.m_bSamePasswordOnly ? "QT40-V1.1" : "QT40-V1.0";
}

}  // namespace qt40::fleet
