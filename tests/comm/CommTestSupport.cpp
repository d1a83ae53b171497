/*
 * Gives the channel tests two helpers: a resource module of the channel's message texts built from
 * an in-memory string table, and a guard object that switches LC_ALL to a German locale. The guard
 * first tries the usual installed names. Failing that, it compiles a locale with localedef into a
 * temporary folder and points LOCPATH there. The destructor restores the locale name saved on
 * entry.
 */
#include "tests/comm/CommTestSupport.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tests/support/ResBuilder.h"

// The three ids carry the texts declared in the header, so a test can compare a channel message
// with kNoConnection, kPortNotAvailable or kCommError.
std::unique_ptr<qt40::CResourceModule> ChannelMessageModule() {
  return qt40::CResourceModule::FromResBytes(
      qt40test::StringTableRes({{62243, kNoConnection}, {62218, kPortNotAvailable}, {62242, kCommError}}));
}

CGermanLocale::CGermanLocale() {
  // A nullptr argument only queries the current name; a null result falls back to "C", so the
  // destructor always has a name to restore.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  m_strPrevious = previous ? previous : "C";
  // The names are tried in order, since systems spell the UTF-8 suffix differently.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
    if (std::setlocale(LC_ALL, name)) {
      m_bActive = true;
      return;
    }
  }
  // No German locale installed: build one where only this process looks.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qt40-locale";
  std::filesystem::create_directories(dir);
  const std::string target = (dir / "de_DE.UTF-8").string();
  if (!std::filesystem::exists(target)) {
    // Built aside and renamed into place, as tests may run side by side.
    const std::string aside = target + "." + std::to_string(getpid());
    const std::string command = "localedef -i de_DE -f UTF-8 '" + aside + "' >/dev/null 2>&1";
    // The command's exit status is ignored; success is judged only by whether the target exists
    // after the rename.
    std::system(command.c_str());
    std::error_code error;
    // The error_code overloads do not throw. If another process already put the target in place,
    // the rename may fail, the aside copy is removed anyway, and the existence check below
    // decides.
    std::filesystem::rename(aside, target, error);
    std::filesystem::remove_all(aside, error);
    if (!std::filesystem::exists(target)) return;
  }
  // LOCPATH stays set after the constructor, so later setlocale calls in this process search dir
  // as well.
  setenv("LOCPATH", dir.c_str(), 1);
  m_bActive = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

// Runs also when no German locale became active, so the saved name is restored in every case.
CGermanLocale::~CGermanLocale() { std::setlocale(LC_ALL, m_strPrevious.c_str()); }
