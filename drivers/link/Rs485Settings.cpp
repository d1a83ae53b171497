/*
 * Parses and prints the port map's RS-485 values and holds a process-wide override.
 * ParseRs485Value trims the value and reads the mode before the first comma with ParseRs485Mode.
 * If a comma follows, it reads both delays with ParseRs485Delays. Rs485Value writes settings back
 * in the same form. The override sits behind a mutex in NeverDestroyed storage, so it can be set
 * and read from any thread, even during exit.
 */
#include "drivers/link/Rs485Settings.h"

#include <charconv>
#include <mutex>

#include "drivers/link/NeverDestroyed.h"

namespace qt40 {
namespace {

bool ParseDelay(const std::string& text, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects an empty or partly numeric text, a negative value and anything above kMaxRs485DelayMs:
  // "100" passes, while "101", "5ms" and "-1" fail.
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && value >= 0 &&
         value <= kMaxRs485DelayMs;
}

std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

struct COverride {
  std::mutex mutex;
  std::optional<CRs485Settings> settings;
};
COverride& Override() { return NeverDestroyed<COverride>(); }

}  // namespace

bool ParseRs485Mode(const std::string& text, bool& rtsOnSend) {
  if (text == "rts-on-send") rtsOnSend = true;
  else if (text == "rts-after-send") rtsOnSend = false;
  else return false;
  return true;
}

const char* Rs485ModeName(bool rtsOnSend) { return rtsOnSend ? "rts-on-send" : "rts-after-send"; }

bool ParseRs485Delays(const std::string& text, int& before, int& after, std::string& error) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos || !ParseDelay(Trimmed(text.substr(0, comma)), before) ||
      !ParseDelay(Trimmed(text.substr(comma + 1)), after)) {
    error = "RS-485 delays \"" + text + "\": give BEFORE,AFTER in ms, each 0 to " +
            std::to_string(kMaxRs485DelayMs) + " (e.g. 0,0)";
    return false;
  }
  return true;
}

std::optional<CRs485Settings> ParseRs485Value(const std::string& value) {
  const std::string text = Trimmed(value);
  CRs485Settings settings;
  if (text.empty() || text == "off") return settings;
  const size_t comma = text.find(',');
  // substr with npos keeps the whole text, so "rts-on-send" alone is a mode with both delays left
  // at 0.
  if (!ParseRs485Mode(Trimmed(text.substr(0, comma)), settings.rtsOnSend)) return std::nullopt;
  std::string error;
  // The delays need both parts: "rts-after-send,5" has no second comma and gives nullopt, and the
  // error text is dropped.
  if (comma != std::string::npos &&
      !ParseRs485Delays(text.substr(comma + 1), settings.delayBeforeMs, settings.delayAfterMs, error))
    return std::nullopt;
  settings.enabled = true;
  return settings;
}

std::string Rs485Value(const CRs485Settings& settings) {
  if (!settings.enabled) return "off";
  return std::string(Rs485ModeName(settings.rtsOnSend)) + "," + std::to_string(settings.delayBeforeMs) + "," +
         std::to_string(settings.delayAfterMs);
}

std::string ComRs485Key(int index) { return "COM" + std::to_string(index + 1) + "RS485"; }

void SetRs485Override(std::optional<CRs485Settings> settings) {
  std::lock_guard lock(Override().mutex);
  Override().settings = settings;
}

std::optional<CRs485Settings> Rs485Override() {
  std::lock_guard lock(Override().mutex);
  return Override().settings;
}

}  // namespace qt40
