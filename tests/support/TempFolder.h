#pragma once
// A folder of its own for a test, and reading and writing whole files in it.

#include <cstdint>
#include <string>
#include <vector>

namespace qt40test {

// A fresh folder below the system's temporary folder, removed with
// everything in it by the destructor. Throws when no folder can be made, so
// that a test never writes beside an empty path.
class CTempFolder {
public:
  explicit CTempFolder(const std::string& tag = "test");
  ~CTempFolder();
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;

  const std::string& Path() const { return m_strPath; }
  std::string File(const std::string& name) const { return m_strPath + "/" + name; }
  std::string operator/(const std::string& name) const { return File(name); }

private:
  std::string m_strPath;
};

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileExists(const std::string& path);

}  // namespace qt40test
