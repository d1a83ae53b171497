#include "project/MU50.h"

void CMU50::Serialize(CArchive& ar) { m_fileProject.Serialize(ar); }
