/*
 * Archives only the file project; the device project is never stored.
 */
#include "project/MU50.h"

namespace qt40::project {

void CMU50::Serialize(CArchive& ar) { m_fileProject.Serialize(ar); }

}  // namespace qt40::project
