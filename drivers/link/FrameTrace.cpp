#include "drivers/link/FrameTrace.h"

#include <mutex>

namespace qt40 {
namespace {
std::mutex& TraceMutex() {
  static std::mutex mutex;
  return mutex;
}
FrameTraceFn& TraceListener() {
  static FrameTraceFn listener;
  return listener;
}
}  // namespace

void SetFrameTrace(FrameTraceFn listener) {
  std::lock_guard lock(TraceMutex());
  TraceListener() = std::move(listener);
}

void TraceFrame(FrameDirection direction, const uint8_t* bytes, size_t count) {
  std::lock_guard lock(TraceMutex());
  if (TraceListener()) TraceListener()(direction, bytes, count);
}

}  // namespace qt40
