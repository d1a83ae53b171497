#include "app/Translations.h"

#include <wx/intl.h>
#include <wx/translation.h>

#include "app/core/Language.h"
#include "platform/ProgramPath.h"

std::string CatalogLanguage(char letter) {
  switch (letter) {
    case 'g': return "de";
    case 'e': return "en";
    case 'f': return "fr";
    default: return {};  // the further languages are not named
  }
}

void UseCatalogOf(int languageIndex) {
  static bool s_bPathAdded = false;
  if (!s_bPathAdded) {
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(qt40::ProgramDirectory() + "locale"));
    s_bPathAdded = true;
  }
  const std::string code =
      languageIndex >= 0 && languageIndex < CLanguage::kLanguageCount ? CatalogLanguage(CLanguage::Letter(languageIndex))
                                                                      : std::string();
  auto* translations = new wxTranslations;
  // Never the desktop's language: a window whose module is English stays English.
  translations->SetLanguage(code.empty() ? wxString("en") : wxString(code));
  translations->AddCatalog(kCatalogDomain, wxLANGUAGE_ENGLISH_US);
  wxTranslations::Set(translations);  // takes it, and lets go of the one before
}
