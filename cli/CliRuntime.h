#pragma once
// What every command of the tool needs before it runs: the settings store of
// the desktop program, the texts of the current resource module, the frame
// trace.

#include <string>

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

// The message for a string id of the project file functions, %1 the path.
std::string FileErrorText(unsigned id, const std::string& path);

// The line the calling thread works on, put before the direction of each
// frame it traces, so that the frames of lines served at the same time can
// be told apart (empty: none).
void SetThreadTraceLabel(std::string label);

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
