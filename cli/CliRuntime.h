#pragma once
// What every command of the tool needs before it runs: the settings store of
// the desktop program, the texts of the current resource module, the frame
// trace.

#include <string>

#include "cli/CoreNames.h"
#include "fleet/FileMessage.h"

class CLanguage;

namespace qt40::cli {

class CTerminalFrontEnd;

// The same settings store as the desktop program (so a port chosen there is
// the default here) and its current resource module. Needs the front end
// installed, which hears "DLL-Error" when no module loads.
void InitCliRuntime();

// The tool's language object: it holds the resource modules for the run.
CLanguage& CliLanguage();

// A text of the current resource module; the fallback when the module lacks it.
std::string ResText(unsigned id, const char* fallback);

// --trace: every frame of the drivers as one line on standard error while it lives.
class CFrameTraceGuard {
public:
  CFrameTraceGuard(CTerminalFrontEnd& frontEnd, bool enabled);
  ~CFrameTraceGuard();
  CFrameTraceGuard(const CFrameTraceGuard&) = delete;
  CFrameTraceGuard& operator=(const CFrameTraceGuard&) = delete;

private:
  bool m_bEnabled;
};

// Flushes standard output: exitStatus when all of it was written, else a
// message and the file error status (a full disk must not read as success).
int FinishStandardOutput(CTerminalFrontEnd& frontEnd, int exitStatus);

// "hh:mm:ss.mmm" of the local time, locale-free.
std::string TraceTimeStamp();

}  // namespace qt40::cli
