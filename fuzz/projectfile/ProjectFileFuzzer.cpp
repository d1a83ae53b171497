// Reads arbitrary bytes as a project file. Whatever reads must write, and what
// was written must read back to the same record.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "project/MU50Project.h"
#include "project/ProjectFileIo.h"

using namespace qt40::project;

namespace {

// Compares the seven lists, both reserved blocks, the password, the operating version, the
// password state and the same-password flag; the other identity numbers are not compared.
bool SameRecord(const CMU50Project& a, const CMU50Project& b) {
  return a.m_structure == b.m_structure && a.m_params85 == b.m_params85 &&
         a.m_params80 == b.m_params80 && a.m_paramsIndexed == b.m_paramsIndexed &&
         a.m_paramsB3 == b.m_paramsB3 && a.m_paramsSystem == b.m_paramsSystem &&
         a.m_paramsExtended == b.m_paramsExtended && a.m_reserved1 == b.m_reserved1 &&
         a.m_reserved2 == b.m_reserved2 && a.m_strProjectPassword == b.m_strProjectPassword &&
         a.m_nOpVersion == b.m_nOpVersion && a.m_nPasswordState == b.m_nPasswordState &&
         a.m_bSamePasswordOnly == b.m_bSamePasswordOnly;
}

}  // namespace

// Input the reader refuses, or empty input, ends the run quietly. After that, a failed write, a
// failed re-read or a changed record aborts, which the fuzzer reports.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMU50Project project;
  int valid = 0;
  if (ReadProjectBytes({data, size}, project, valid) != 0 || size == 0) return 0;
  std::vector<uint8_t> written;
  if (WriteProjectBytes(written, project, valid) != 0) std::abort();
  CMU50Project again;
  // The re-read overwrites valid, the value taken from the first read.
  if (ReadProjectBytes(written, again, valid) != 0) std::abort();
  if (!SameRecord(project, again)) std::abort();
  return 0;
}
