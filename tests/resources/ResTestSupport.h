#pragma once
// Helpers of the resource tests: files, and .res images built from entries.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ResourceModule.h"

namespace qt40::test {

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A fresh folder below the system's temporary folder, removed by the destructor.
class CTempDir {
public:
  CTempDir();
  ~CTempDir();
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;
  std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
  std::string m_path;
};

struct CResEntryDef {
  CResId type;
  CResId name;
  std::vector<uint8_t> data;
};

// A .res image: the empty opening entry, then the given entries.
std::vector<uint8_t> MakeRes(const std::vector<CResEntryDef>& entries);

}  // namespace qt40::test
