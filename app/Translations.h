#pragma once
// The program's own texts beside the resource module (Stop, its question and
// notes): written in English and marked with _(), translated through the
// message catalog "qt40". The catalog follows the language whose module the
// window shows, so that menu, dialogs and these texts speak one language; a
// language without a catalog keeps the English texts.

#include <string>

inline constexpr const char* kCatalogDomain = "qt40";

// The catalog's language code for a language letter ("de" for 'g'); empty
// for a letter whose language has no catalog code.
std::string CatalogLanguage(char letter);

// Makes the catalog of the language with that index the one _() reads; the
// catalogs lie under "locale" beside the program and in the system's place.
void UseCatalogOf(int languageIndex);
