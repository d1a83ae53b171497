/*
 * Keeps the process-wide current resource module and a fallback text source, consulted in that
 * order by LoadResString, and fills %1 and %2 placeholders.
 */
#include "platform/ResourceSource.h"

#include "platform/ResourceModule.h"

namespace qt40 {
namespace {
// Not owned: the caller must keep the module alive while it is current.
const CResourceModule* g_current = nullptr;
ResStringFallback g_fallback = nullptr;
}

const CResourceModule* CurrentResourceModule() { return g_current; }

void SetCurrentResourceModule(const CResourceModule* module) { g_current = module; }

std::string LoadResString(unsigned id) {
  std::string text = g_current ? g_current->LoadString(id) : std::string();
  if (text.empty() && g_fallback) {
    if (const char* builtIn = g_fallback(id)) text = builtIn;
  }
  return text;
}

void SetResStringFallback(ResStringFallback fallback) { g_fallback = fallback; }

std::string FormatResText(const std::string& text, const std::string& arg1,
                          const std::string& arg2) {
  std::string out;
  out.reserve(text.size() + arg1.size() + arg2.size());
  // Inserted arguments are not rescanned; "%3" stays as it is, and "%%1" gives "%" followed by
  // arg1.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
      out += text[i + 1] == '1' ? arg1 : arg2;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace qt40
