#pragma once
// The resource module that every lookup of a text, a dialog or a table goes
// to: the module of the current language, chosen by CLanguage.

#include <string>

namespace qt40 {

class CResourceModule;

// nullptr while no module is current (then every string is empty).
const CResourceModule* CurrentResourceModule();
void SetCurrentResourceModule(const CResourceModule* module);

// A string of the current module in UTF-8; else the fallback's text; empty
// when neither has it.
std::string LoadResString(unsigned id);

// Texts a front end keeps for when no module (or the module) lacks a string
// it shows; nullptr for none.
using ResStringFallback = const char* (*)(unsigned id);
void SetResStringFallback(ResStringFallback fallback);

// Replaces %1, %2, ... in a resource text by the arguments.
std::string FormatResText(const std::string& text, const std::string& arg1,
                          const std::string& arg2 = {});

}  // namespace qt40
