#pragma once
// The language-selection library: a modal list of the languages that have a
// resource module, each by its own name.
//
// The texts come from the resource module of the current language
// (QT40L2<letter>.so as the program loaded it, else beside the library):
// caption and prompt from the string of the Language command
// (ID_EXTRAS_LANGUAGE), the names of German, English and French from the part
// after '\n' of strings IDS_LANG_GERMAN to IDS_LANG_FRENCH; the other
// languages show their letter.

extern "C" {
// instance: the path of the program's current resource module (a const
// char*), whose texts the dialog shows; null: the modules beside this
// library. parentWindow: the owning wxWindow* (may be null).
// index: in the current index, out the chosen one. mask: bit i set when the
// module of index i is present. Nonzero on OK, zero on Cancel.
__attribute__((visibility("default"))) int LanguageSelectDialog(void* instance,
                                                                void* parentWindow,
                                                                int* index, int mask);
}

#include <string>
#include <vector>

namespace qt40::uiselect {

struct CLanguageChoice {
  int index = 0;
  std::string name;
};

// The entries of the list for a mask, in index order, named from the module
// at modulePath (letters only when it cannot be read).
std::vector<CLanguageChoice> ListLanguages(int mask, const std::string& modulePath);

}  // namespace qt40::uiselect
