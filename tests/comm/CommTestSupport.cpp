#include "tests/comm/CommTestSupport.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void PutWord(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutDword(std::vector<uint8_t>& out, uint32_t v) {
  PutWord(out, static_cast<uint16_t>(v));
  PutWord(out, static_cast<uint16_t>(v >> 16));
}

void PutEntry(std::vector<uint8_t>& out, uint16_t type, uint16_t name, const std::vector<uint8_t>& data) {
  PutDword(out, static_cast<uint32_t>(data.size()));
  PutDword(out, 32);
  PutWord(out, 0xFFFF);
  PutWord(out, type);
  PutWord(out, 0xFFFF);
  PutWord(out, name);
  PutDword(out, 0);
  PutWord(out, 0x1030);
  PutWord(out, type == 0 ? 0 : 0x0409);
  PutDword(out, 0);
  PutDword(out, 0);
  out.insert(out.end(), data.begin(), data.end());
  while (out.size() % 4) out.push_back(0);
}

}  // namespace

std::vector<uint8_t> BuildStringRes(const std::map<unsigned, std::string>& strings) {
  std::vector<uint8_t> out;
  PutEntry(out, 0, 0, {});
  std::map<unsigned, std::vector<std::string>> blocks;
  for (const auto& [id, text] : strings) {
    auto& block = blocks[id / 16 + 1];
    block.resize(16);
    block[id % 16] = text;
  }
  for (const auto& [blockId, texts] : blocks) {
    std::vector<uint8_t> data;
    for (const std::string& text : texts) {
      PutWord(data, static_cast<uint16_t>(text.size()));
      for (char c : text) PutWord(data, static_cast<uint8_t>(c));
    }
    PutEntry(out, 6, static_cast<uint16_t>(blockId), data);
  }
  return out;
}

std::unique_ptr<qt40::CResourceModule> ChannelMessageModule() {
  return qt40::CResourceModule::FromResBytes(
      BuildStringRes({{62243, kNoConnection}, {62218, kPortNotAvailable}, {62242, kCommError}}));
}

CGermanLocale::CGermanLocale() {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  m_strPrevious = previous ? previous : "C";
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
    std::system(command.c_str());
    std::error_code error;
    std::filesystem::rename(aside, target, error);
    std::filesystem::remove_all(aside, error);
    if (!std::filesystem::exists(target)) return;
  }
  setenv("LOCPATH", dir.c_str(), 1);
  m_bActive = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

CGermanLocale::~CGermanLocale() { std::setlocale(LC_ALL, m_strPrevious.c_str()); }
