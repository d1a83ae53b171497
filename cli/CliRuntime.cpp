#include "cli/CliRuntime.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <ctime>

#include "app/core/Language.h"
#include "cli/BuiltInTexts.h"
#include "cli/ExitStatus.h"
#include "cli/TerminalFrontEnd.h"
#include "fleet/TextEscape.h"
#include "fleet/TraceLabel.h"
#include "drivers/link/FrameTrace.h"
#include "platform/ProgramPath.h"
#include "platform/ResourceSource.h"
#include "platform/SafeFile.h"
#include "platform/SettingsStore.h"

namespace qt40::cli {

void InitCliRuntime() {
  // The store's application key is the base name of the program file: the
  // tool names the desktop program's, so that the two share one store.
  std::string directory = ProgramDirectory();
  if (!directory.empty()) SetProgramFilePath(directory + kDesktopProgramName);
  SettingsStore().SetRegistryKey(kCompanyKey);
  CliLanguage().Init(0, 128, "QT40L2", "QT40");
  SetResStringFallback(BuiltInText);
}

CLanguage& CliLanguage() {
  // The tool never asks for a language, so it leaves the selection library
  // (and the window system that library brings) unloaded.
  static CLanguage language(false);
  return language;
}

std::string ResText(unsigned id, const char* fallback) {
  std::string text = LoadResString(id);
  return text.empty() ? std::string(fallback) : text;
}

int FinishStandardOutput(CTerminalFrontEnd& frontEnd, int exitStatus) {
  errno = 0;
  std::cout.flush();
  if (std::cout) return exitStatus;
  const int error = errno;
  frontEnd.WriteLine(std::string("qt40: standard output could not be written") +
                     (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) + ".");
  return kExitFile;
}

std::string TraceTimeStamp() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(now.tv_usec / 1000));
  return text;
}

CFrameTraceGuard::CFrameTraceGuard(CTerminalFrontEnd& frontEnd, bool enabled) : m_bEnabled(enabled) {
  if (!enabled) return;
  SetFrameTrace([&frontEnd](FrameDirection direction, const uint8_t* bytes, size_t count) {
    const std::string& thread = ThreadTraceLabel();
    const std::string label = thread.empty() ? std::string() : " " + thread;
    frontEnd.WriteLine(TraceTimeStamp() + label + (direction == FrameDirection::Sent ? " -> " : " <- ") +
                       FormatFrameBytes(bytes, count));
  });
}

CFrameTraceGuard::~CFrameTraceGuard() {
  if (m_bEnabled) SetFrameTrace({});
}

}  // namespace qt40::cli
