/*
 * Creates a uniquely named folder below the system temporary folder for one test and removes it
 * again, plus helpers that read or write a whole file in one call.
 */
#include "tests/support/TempFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace qt40test {

CTempFolder::CTempFolder(const std::string& tag) {
  std::string pattern = (fs::temp_directory_path() / ("qt40-" + tag + "-XXXXXX")).string();
  // mkdtemp replaces the trailing six X characters in place, so afterwards pattern holds the path
  // actually made.
  if (!mkdtemp(pattern.data()))
    throw std::system_error(errno, std::generic_category(), "no temporary folder " + pattern);
  m_strPath = pattern;
}

CTempFolder::~CTempFolder() {
  std::error_code ec;
  // A test may have made the folder read-only; give it back before removing.
  fs::permissions(m_strPath, fs::perms::owner_all, fs::perm_options::add, ec);
  // The error_code overloads keep the destructor from throwing when removal fails.
  fs::remove_all(m_strPath, ec);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string, and ReadBytes likewise gives an empty
  // vector.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) {
  // trunc discards any earlier content; failures to open or write are not reported.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) { return fs::exists(path); }

}  // namespace qt40test
