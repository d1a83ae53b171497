/*
 * Keeps one label per thread; setting or reading it touches only the calling thread's copy.
 */
#include "fleet/TraceLabel.h"

namespace qt40::fleet {
namespace {
thread_local std::string t_traceLabel;
}

void SetThreadTraceLabel(std::string label) { t_traceLabel = std::move(label); }
const std::string& ThreadTraceLabel() { return t_traceLabel; }

}  // namespace qt40::fleet
