/*
 * The listener and the on flag are set together under one mutex. TraceFrame reads the atomic flag
 * first, without locking, so trace-off costs a single load. It then calls the listener under the
 * same mutex, so calls never overlap. A listener that calls back into these functions deadlocks.
 */
#include "drivers/link/FrameTrace.h"

#include <atomic>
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
std::atomic<bool> g_bTraceOn{false};
}  // namespace

void SetFrameTrace(FrameTraceFn listener) {
  std::lock_guard lock(TraceMutex());
  g_bTraceOn = static_cast<bool>(listener);
  TraceListener() = std::move(listener);
}

bool FrameTraceOn() { return g_bTraceOn.load(std::memory_order_relaxed); }

void TraceFrame(FrameDirection direction, const uint8_t* bytes, size_t count) {
  if (!FrameTraceOn()) return;
  std::lock_guard lock(TraceMutex());
  if (TraceListener()) TraceListener()(direction, bytes, count);
}

}  // namespace qt40
