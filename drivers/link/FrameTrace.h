#pragma once
// A listener for every frame the drivers send and receive (the command-line
// tool's --trace). No listener: nothing is recorded.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qt40 {

enum class FrameDirection { Sent, Received };
using FrameTraceFn = std::function<void(FrameDirection, const uint8_t* bytes, size_t count)>;

void SetFrameTrace(FrameTraceFn listener);  // empty function: off
// Whether a listener is set: the drivers build trace data only then.
bool FrameTraceOn();
void TraceFrame(FrameDirection direction, const uint8_t* bytes, size_t count);

}  // namespace qt40
