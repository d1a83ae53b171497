// Feeds arbitrary bytes to the .res indexer and every entry it finds to every
// template parser and the picture decoder, whatever the entry's type.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/DibImage.h"
#include "platform/ResTemplates.h"
#include "platform/ResourceModule.h"

using namespace qt40;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto module = CResourceModule::FromResBytes(std::vector<uint8_t>(data, data + size));
  if (!module) return 0;
  for (const CResEntryInfo& e : module->Entries()) {
    const std::vector<uint8_t>* bytes = module->FindData(e.name, e.type);
    if (!bytes) continue;
    (void)ParseStringBlock(*bytes);
    (void)ParseDialog(*bytes);
    (void)ParseMenu(*bytes);
    (void)ParseAccelerators(*bytes);
    (void)ParseToolBar(*bytes);
    (void)ParseFixedFileInfo(*bytes);
    (void)ParseVersionString(*bytes, "CompanyName");
    (void)DecodeDib(bytes->data(), bytes->size(), true);
    (void)DecodeDib(bytes->data(), bytes->size(), false);
    if (e.name.isNumber) {
      (void)module->Icon(e.name.number, 32);
      (void)module->Icon(e.name.number, 16);
      (void)module->LoadString((e.name.number - 1u) * 16u);
    }
  }
  return 0;
}
