#pragma once
// The resource module that every lookup of a text, a dialog or a table goes
// to: the module of the current language, chosen by CLanguage.

#include <string>

namespace qt40 {

class CResourceModule;

// nullptr while no module is current (then every string is empty).
const CResourceModule* CurrentResourceModule();
void SetCurrentResourceModule(const CResourceModule* module);

// A string of the current module in UTF-8; empty when it is missing.
std::string LoadResString(unsigned id);

// Replaces %1, %2, ... in a resource text by the arguments.
std::string FormatResText(const std::string& text, const std::string& arg1,
                          const std::string& arg2 = {});

}  // namespace qt40
