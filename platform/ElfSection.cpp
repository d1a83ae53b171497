#include "platform/ElfSection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace qt40 {
namespace {

// Largest section we accept; resource sections are far smaller.
constexpr uint64_t kMaxSection = 256u * 1024 * 1024;
constexpr uint32_t kShtNobits = 8;
constexpr uint16_t kShnXindex = 0xFFFF;

class CFileDescriptor {
public:
  explicit CFileDescriptor(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~CFileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CFileDescriptor(const CFileDescriptor&) = delete;
  CFileDescriptor& operator=(const CFileDescriptor&) = delete;
  int Get() const { return m_fd; }

private:
  int m_fd;
};

bool ReadAt(int fd, uint64_t fileSize, uint64_t offset, void* buf, size_t n) {
  if (offset > fileSize || n > fileSize - offset) return false;
  auto* p = static_cast<uint8_t*>(buf);
  while (n > 0) {
    const ssize_t got = ::pread(fd, p, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

uint64_t Le(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

struct CSectionHeader {
  uint32_t name = 0;
  uint32_t type = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t link = 0;
};

constexpr uint32_t kPtLoad = 1;
constexpr uint32_t kPtDynamic = 2;

struct CSegment {
  uint64_t offset = 0;
  uint64_t vaddr = 0;
  uint64_t filesz = 0;
  uint64_t memsz = 0;
};

// The file offset at which the loader finds size bytes at address vaddr of
// the loaded image: inside the file bytes of one loadable segment.
bool FileOffsetOf(const std::vector<CSegment>& loads, uint64_t vaddr, uint64_t size, uint64_t& offset) {
  for (const CSegment& load : loads) {
    if (vaddr < load.vaddr || size > load.filesz || vaddr - load.vaddr > load.filesz - size) continue;
    offset = load.offset + (vaddr - load.vaddr);
    return true;
  }
  return false;
}

// Whether the dynamic section and the tables it names, which the loader
// reads before anything else, lie in the file where the segments put them.
bool DynamicFits(int fd, uint64_t fileSize, bool is64, const std::vector<CSegment>& loads,
                 const CSegment& dynamic) {
  uint64_t offset = 0;
  if (!FileOffsetOf(loads, dynamic.vaddr, dynamic.filesz, offset) || offset != dynamic.offset) return false;
  const uint64_t word = is64 ? 8 : 4;
  uint64_t strtab = 0;
  uint64_t strsz = 0;
  bool hasStrtab = false;
  for (uint64_t at = 0; at + 2 * word <= dynamic.filesz; at += 2 * word) {
    uint8_t raw[16] = {};
    if (!ReadAt(fd, fileSize, dynamic.offset + at, raw, static_cast<size_t>(2 * word))) return false;
    const uint64_t tag = Le(raw, static_cast<int>(word));
    const uint64_t value = Le(raw + word, static_cast<int>(word));
    if (tag == 0) break;  // DT_NULL
    uint64_t table = 0;
    switch (tag) {
      case 4: {  // DT_HASH: nbucket, nchain, then both arrays of 32-bit words
        uint8_t head[8] = {};
        if (!FileOffsetOf(loads, value, 8, table) || !ReadAt(fd, fileSize, table, head, 8)) return false;
        const uint64_t words = 2 + Le(head, 4) + Le(head + 4, 4);
        if (!FileOffsetOf(loads, value, words * 4, table)) return false;
        break;
      }
      case 0x6ffffef5: {  // DT_GNU_HASH: nbuckets, symoffset, bloom size (a power of 2), shift
        uint8_t head[16] = {};
        if (!FileOffsetOf(loads, value, 16, table) || !ReadAt(fd, fileSize, table, head, 16)) return false;
        const uint64_t buckets = Le(head, 4);
        const uint64_t bloom = Le(head + 8, 4);
        if (bloom == 0 || (bloom & (bloom - 1)) != 0) return false;
        if (!FileOffsetOf(loads, value, 16 + bloom * word + buckets * 4, table)) return false;
        break;
      }
      case 5:  // DT_STRTAB
        strtab = value;
        hasStrtab = true;
        break;
      case 10:  // DT_STRSZ
        strsz = value;
        break;
      case 6:           // DT_SYMTAB
      case 0x6ffffff0:  // DT_VERSYM
      case 0x6ffffffc:  // DT_VERDEF
      case 0x6ffffffe:  // DT_VERNEED
        if (!FileOffsetOf(loads, value, 1, table)) return false;
        break;
      default: break;
    }
  }
  uint64_t table = 0;
  return !hasStrtab || FileOffsetOf(loads, strtab, strsz, table);
}

}  // namespace

bool ElfFitsFile(const std::string& path) {
  CFileDescriptor file(path);
  struct stat st {};
  if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const auto fileSize = static_cast<uint64_t>(st.st_size);
  uint8_t ident[64] = {};
  if (!ReadAt(file.Get(), fileSize, 0, ident, 52) || std::memcmp(ident, "\x7F" "ELF", 4) != 0) return false;
  const bool is64 = ident[4] == 2;
  if ((ident[4] != 1 && !is64) || ident[5] != 1) return false;
  if (is64 && !ReadAt(file.Get(), fileSize, 0, ident, 64)) return false;
  const auto fits = [fileSize](uint64_t offset, uint64_t size) {
    return offset <= fileSize && size <= fileSize - offset;
  };
  // A table of count entries of entrySize bytes at offset, each read and checked.
  const auto tableFits = [&](uint64_t offset, uint64_t entrySize, uint64_t count, uint64_t minEntry,
                             auto&& entryFits) {
    if (count == 0) return true;
    if (entrySize < minEntry || count > fileSize / entrySize || !fits(offset, count * entrySize)) return false;
    for (uint64_t i = 0; i < count; ++i) {
      uint8_t raw[64] = {};
      if (!ReadAt(file.Get(), fileSize, offset + i * entrySize, raw, minEntry) || !entryFits(raw)) return false;
    }
    return true;
  };
  const uint64_t phoff = is64 ? Le(ident + 0x20, 8) : Le(ident + 0x1C, 4);
  const uint64_t phentsize = Le(ident + (is64 ? 0x36 : 0x2A), 2);
  const uint64_t phnum = Le(ident + (is64 ? 0x38 : 0x2C), 2);
  std::vector<CSegment> loads;
  std::vector<CSegment> others;
  CSegment dynamic;
  const bool segmentsFit = tableFits(phoff, phentsize, phnum, is64 ? 56 : 32, [&](const uint8_t* raw) {
    const uint32_t type = static_cast<uint32_t>(Le(raw, 4));
    CSegment segment;
    segment.offset = is64 ? Le(raw + 0x08, 8) : Le(raw + 0x04, 4);
    segment.vaddr = is64 ? Le(raw + 0x10, 8) : Le(raw + 0x08, 4);
    segment.filesz = is64 ? Le(raw + 0x20, 8) : Le(raw + 0x10, 4);
    segment.memsz = is64 ? Le(raw + 0x28, 8) : Le(raw + 0x14, 4);
    if (type == kPtLoad) {
      if (segment.filesz > segment.memsz || segment.memsz > kMaxSection) return false;
      loads.push_back(segment);
    } else {
      if (type == kPtDynamic) dynamic = segment;
      if (segment.memsz != 0) others.push_back(segment);
    }
    return fits(segment.offset, segment.filesz);
  });
  if (!segmentsFit || loads.empty()) return false;
  // The loader protects or reads the memory these name (read-only after
  // relocation, notes, the dynamic section): it must be the module's own.
  for (const CSegment& segment : others) {
    const bool inside = std::any_of(loads.begin(), loads.end(), [&segment](const CSegment& load) {
      return segment.vaddr >= load.vaddr && segment.memsz <= load.memsz &&
             segment.vaddr - load.vaddr <= load.memsz - segment.memsz;
    });
    if (!inside) return false;
  }
  if (dynamic.filesz != 0 && !DynamicFits(file.Get(), fileSize, is64, loads, dynamic)) return false;
  const uint64_t shoff = is64 ? Le(ident + 0x28, 8) : Le(ident + 0x20, 4);
  const uint64_t shentsize = Le(ident + (is64 ? 0x3A : 0x2E), 2);
  const uint64_t shnum = Le(ident + (is64 ? 0x3C : 0x30), 2);
  return tableFits(shoff, shentsize, shnum, is64 ? 64 : 40, [&](const uint8_t* raw) {
    if (Le(raw + 4, 4) == kShtNobits) return true;
    const uint64_t offset = is64 ? Le(raw + 0x18, 8) : Le(raw + 0x10, 4);
    const uint64_t size = is64 ? Le(raw + 0x20, 8) : Le(raw + 0x14, 4);
    return fits(offset, size);
  });
}

int ReadElfSection(const std::string& path, std::string_view name, std::vector<uint8_t>& out) {
  out.clear();
  CFileDescriptor file(path);
  if (file.Get() < 0) return ELF_CANNOT_OPEN;
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return ELF_CANNOT_OPEN;
  const auto fileSize = static_cast<uint64_t>(st.st_size);

  uint8_t ident[64] = {};
  if (!ReadAt(file.Get(), fileSize, 0, ident, 52)) return ELF_NOT_ELF;
  if (std::memcmp(ident, "\x7F" "ELF", 4) != 0) return ELF_NOT_ELF;
  const bool is64 = ident[4] == 2;
  if ((ident[4] != 1 && !is64) || ident[5] != 1) return ELF_NOT_ELF;  // little endian only
  if (is64 && !ReadAt(file.Get(), fileSize, 0, ident, 64)) return ELF_NOT_ELF;

  const uint64_t shoff = is64 ? Le(ident + 0x28, 8) : Le(ident + 0x20, 4);
  const uint64_t shentsize = Le(ident + (is64 ? 0x3A : 0x2E), 2);
  uint64_t shnum = Le(ident + (is64 ? 0x3C : 0x30), 2);
  uint64_t shstrndx = Le(ident + (is64 ? 0x3E : 0x32), 2);
  const uint64_t minEntry = is64 ? 64 : 40;
  if (shoff == 0 || shoff > fileSize || shentsize < minEntry) return ELF_NOT_ELF;

  auto readHeader = [&](uint64_t index, CSectionHeader& h) {
    uint8_t raw[64] = {};
    if (index > (fileSize / shentsize)) return false;
    if (!ReadAt(file.Get(), fileSize, shoff + index * shentsize, raw, minEntry)) return false;
    h.name = static_cast<uint32_t>(Le(raw, 4));
    h.type = static_cast<uint32_t>(Le(raw + 4, 4));
    h.offset = is64 ? Le(raw + 0x18, 8) : Le(raw + 0x10, 4);
    h.size = is64 ? Le(raw + 0x20, 8) : Le(raw + 0x14, 4);
    h.link = static_cast<uint32_t>(Le(raw + (is64 ? 0x28 : 0x18), 4));
    return true;
  };

  // Large counts live in the first section header.
  if (shnum == 0 || shstrndx == kShnXindex) {
    CSectionHeader first;
    if (!readHeader(0, first)) return ELF_NOT_ELF;
    if (shnum == 0) shnum = first.size;
    if (shstrndx == kShnXindex) shstrndx = first.link;
  }
  if (shnum == 0 || shnum > fileSize / shentsize || shstrndx >= shnum) return ELF_NOT_ELF;
  if (shoff > fileSize || shnum * shentsize > fileSize - shoff) return ELF_NOT_ELF;

  CSectionHeader strtab;
  if (!readHeader(shstrndx, strtab) || strtab.type == kShtNobits) return ELF_NOT_ELF;
  if (strtab.offset > fileSize || strtab.size > fileSize - strtab.offset) return ELF_NOT_ELF;
  if (strtab.size > kMaxSection) return ELF_NOT_ELF;
  std::vector<char> names(static_cast<size_t>(strtab.size));
  if (!ReadAt(file.Get(), fileSize, strtab.offset, names.data(), names.size())) return ELF_NOT_ELF;

  for (uint64_t i = 1; i < shnum; ++i) {
    CSectionHeader h;
    if (!readHeader(i, h)) return ELF_NOT_ELF;
    if (h.name >= names.size()) continue;
    const char* s = names.data() + h.name;
    const size_t maxLen = names.size() - h.name;
    const size_t len = strnlen(s, maxLen);
    if (len == maxLen || std::string_view(s, len) != name) continue;
    if (h.type == kShtNobits || h.size > kMaxSection) return ELF_NO_SECTION;
    if (h.offset > fileSize || h.size > fileSize - h.offset) return ELF_NOT_ELF;
    out.resize(static_cast<size_t>(h.size));
    if (!ReadAt(file.Get(), fileSize, h.offset, out.data(), out.size())) {
      out.clear();
      return ELF_NOT_ELF;
    }
    return ELF_OK;
  }
  return ELF_NO_SECTION;
}

}  // namespace qt40
