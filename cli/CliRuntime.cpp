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
#include "cli/TextEscape.h"
#include "drivers/link/FrameTrace.h"
#include "platform/ProgramPath.h"
#include "platform/ResourceSource.h"
#include "platform/SafeFile.h"
#include "platform/SettingsStore.h"

namespace qt40::cli {
namespace {
thread_local std::string t_traceLabel;
}  // namespace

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

std::string FileErrorText(unsigned id, const std::string& path) {
  std::string text = LoadResString(id);
  text = text.empty() ? "File error " + std::to_string(id) + ": " + path : FormatResText(text, path);
  // The reason behind a denied access that no permission would change.
  struct stat info {};
  if (id == FileErrorStringId(FileCause::AccessDenied) && ::stat(path.c_str(), &info) == 0 &&
      !S_ISREG(info.st_mode))
    text += "\n" + path + (S_ISDIR(info.st_mode) ? " is a folder, not a file." : " is not a regular file.");
  return text;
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

void SetThreadTraceLabel(std::string label) { t_traceLabel = std::move(label); }

CFrameTraceGuard::CFrameTraceGuard(CTerminalFrontEnd& frontEnd, bool enabled) : m_bEnabled(enabled) {
  if (!enabled) return;
  SetFrameTrace([&frontEnd](FrameDirection direction, const uint8_t* bytes, size_t count) {
    const std::string label = t_traceLabel.empty() ? std::string() : " " + t_traceLabel;
    frontEnd.WriteLine(TraceTimeStamp() + label + (direction == FrameDirection::Sent ? " -> " : " <- ") +
                       FormatFrameBytes(bytes, count));
  });
}

CFrameTraceGuard::~CFrameTraceGuard() {
  if (m_bEnabled) SetFrameTrace({});
}

}  // namespace qt40::cli
