/*
 * Shows a modal wx list of the languages whose resource modules are present and writes the chosen
 * index back. ReadTextModule picks one module for the texts: the path given by the program, else
 * the module of the current language (found among the loaded objects or beside this library), else
 * the lowest present one. ListFrom turns the mask into named entries. The dialog takes its caption
 * and prompt from the two halves of the Language command's string.
 */
#include "uiselect/LanguageSelect.h"

#include <dlfcn.h>
#include <link.h>

#include <cctype>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/ResourceModule.h"
#include "resources/QT40Ids.h"

namespace qt40::uiselect {
namespace {

// A language's index is the position of its letter here; mask bit i and the module name
// QT40L2<letter>.so use the same index.
constexpr const char* kLetters = "gefisd";
constexpr int kLanguageCount = 6;

std::string AfterNewline(const std::string& text) {
  const size_t newline = text.find('\n');
  return newline == std::string::npos ? text : text.substr(newline + 1);
}

std::string BeforeNewline(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// The folder this library was loaded from, with its trailing '/'.
std::string LibraryDirectory() {
  Dl_info info{};
  // dladdr on this library's exported function gives the file it was loaded from. On failure the
  // result is empty, and the fallback module paths become relative.
  if (dladdr(reinterpret_cast<void*>(&LanguageSelectDialog), &info) == 0 || !info.dli_fname)
    return std::string();
  std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsModuleName(const std::string& path, char letter) {
  const size_t slash = path.rfind('/');
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::string wanted = std::string("qt40l2") + letter + ".so";
  if (name.size() != wanted.size()) return false;
  // The comparison is in lower case, so QT40L2G.SO matches letter g.
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != wanted[i]) return false;
  return true;
}

// The module file of a language as the program loaded it; beside this
// library when the program holds none of that name.
std::string ModulePathFor(int index) {
  if (index < 0 || index >= kLanguageCount) return std::string();
  struct CSearch {
    char letter;
    std::string path;
  } search{kLetters[index], {}};
  // Walks the objects loaded into the process; the callback returns 1 on the first match, which
  // stops the walk.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<CSearch*>(data);
        if (info->dlpi_name && IsModuleName(info->dlpi_name, s->letter)) {
          s->path = info->dlpi_name;
          return 1;
        }
        return 0;
      },
      &search);
  if (!search.path.empty()) return search.path;
  return LibraryDirectory() + "QT40L2" + kLetters[index] + ".so";
}

// The program's current module, else the module of the current language,
// else the lowest present one. The program reads its modules as files and
// loads none, so it names the one it uses.
std::unique_ptr<CResourceModule> ReadTextModule(const char* programModule, int current, int mask) {
  if (programModule && *programModule)
    if (auto module = CResourceModule::ReadFile(programModule)) return module;
  if (auto module = CResourceModule::ReadFile(ModulePathFor(current))) return module;
  // Present languages are tried from the lowest index up, so mask 0b0110 tries index 1, then index
  // 2.
  for (int i = 0; i < kLanguageCount; ++i)
    if (mask & (1 << i))
      if (auto module = CResourceModule::ReadFile(ModulePathFor(i))) return module;
  return nullptr;
}

std::vector<CLanguageChoice> ListFrom(int mask, const CResourceModule* module) {
  std::vector<CLanguageChoice> choices;
  for (int i = 0; i < kLanguageCount; ++i) {
    if (!(mask & (1 << i))) continue;
    std::string name;
    // Only the first three indices have strings, taken as IDS_LANG_GERMAN + i. An empty part after
    // the newline leaves the letter as the name.
    if (module && i < 3) name = AfterNewline(module->LoadString(IDS_LANG_GERMAN + i));
    if (name.empty()) name = std::string(1, kLetters[i]);
    choices.push_back({i, name});
  }
  return choices;
}

wxString Utf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

}  // namespace

std::vector<CLanguageChoice> ListLanguages(int mask, const std::string& modulePath) {
  std::unique_ptr<CResourceModule> module = CResourceModule::ReadFile(modulePath);
  return ListFrom(mask, module.get());
}

}  // namespace qt40::uiselect

using namespace qt40::uiselect;

extern "C" int LanguageSelectDialog(void* instance, void* parentWindow, int* index, int mask) {
  // A null index returns zero at once, before any module is read or the dialog is shown.
  if (!index) return 0;
  std::unique_ptr<qt40::CResourceModule> module = ReadTextModule(static_cast<const char*>(instance), *index, mask);
  const std::vector<CLanguageChoice> choices = ListFrom(mask, module.get());
  const std::string command = module ? module->LoadString(ID_EXTRAS_LANGUAGE) : std::string();
  // A string without a newline serves as both caption and prompt. An empty one gives the caption
  // Language and no prompt.
  wxString caption = Utf8(AfterNewline(command));
  if (caption.empty()) caption = "Language";

  wxDialog dialog(static_cast<wxWindow*>(parentWindow), wxID_ANY, caption);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  const wxString prompt = Utf8(BeforeNewline(command));
  if (!prompt.empty()) sizer->Add(new wxStaticText(&dialog, wxID_ANY, prompt), 0, wxALL, 10);
  auto* list = new wxListBox(&dialog, wxID_ANY, wxDefaultPosition, wxSize(220, 120));
  // The first entry is selected unless an entry matches the incoming index.
  int selection = choices.empty() ? wxNOT_FOUND : 0;
  for (size_t i = 0; i < choices.size(); ++i) {
    list->Append(Utf8(choices[i].name));
    if (choices[i].index == *index) selection = static_cast<int>(i);
  }
  if (selection != wxNOT_FOUND) list->SetSelection(selection);
  sizer->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
  sizer->Add(dialog.CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
  dialog.SetSizerAndFit(sizer);
  list->Bind(wxEVT_LISTBOX_DCLICK, [&dialog](wxCommandEvent&) { dialog.EndModal(wxID_OK); });
  // The arrow keys choose at once: the list has the focus, not OK.
  dialog.Bind(wxEVT_INIT_DIALOG, [list](wxInitDialogEvent& event) {
    // Skip lets the dialog's default initialisation still run before the focus moves.
    event.Skip();
    list->SetFocus();
  });
  dialog.CentreOnParent();

  // On Cancel or close, *index keeps its incoming value.
  if (dialog.ShowModal() != wxID_OK) return 0;
  const int chosen = list->GetSelection();
  if (chosen == wxNOT_FOUND) return 0;
  *index = choices[static_cast<size_t>(chosen)].index;
  return 1;
}
