/*
 * Reads one named section's bytes from an ELF file without loading the file, using pread calls
 * checked against the size fstat gives. The steps run in this order: open without blocking and
 * require a regular file, then parse a little-endian 32- or 64-bit header. For the module kind, it
 * next checks that the file is a shared object of this build's machine and word size, with
 * segments inside the file. It then reads the section headers (resolving extended counts), reads
 * the section-name table and searches it by name. out stays empty unless ELF_OK is returned.
 */
#include "platform/ElfSection.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace qt40 {
namespace {

// Largest section we accept; resource sections are far smaller.
constexpr uint64_t kMaxSection = 256u * 1024 * 1024;

// The machine and word size of this build, as an ELF header names them.
#if defined(__x86_64__)
constexpr uint16_t kThisMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kThisMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t kThisMachine = EM_386;
#elif defined(__arm__)
constexpr uint16_t kThisMachine = EM_ARM;
#elif defined(__riscv)
constexpr uint16_t kThisMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr uint16_t kThisMachine = EM_PPC64;
#elif defined(__mips__)
constexpr uint16_t kThisMachine = EM_MIPS;
#elif defined(__s390x__)
constexpr uint16_t kThisMachine = EM_S390;
#elif defined(__loongarch__)
constexpr uint16_t kThisMachine = EM_LOONGARCH;
#else
#error "the ELF machine number of this processor is not known here"
#endif
// The word size follows the pointer size: 8-byte pointers mean ELFCLASS64.
constexpr uint8_t kThisClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// Owns one descriptor and closes it on scope exit. Get() returns a negative value when the open
// failed.
class CFileDescriptor {
public:
  // Non-blocking, so that a pipe or device under a module's name is refused
  // by the type check instead of holding the open.
  explicit CFileDescriptor(const std::string& path)
      : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {}
  ~CFileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CFileDescriptor(const CFileDescriptor&) = delete;
  CFileDescriptor& operator=(const CFileDescriptor&) = delete;
  int Get() const { return m_fd; }

private:
  int m_fd;
};

// An open regular file of known length; every read is checked against it.
class CElfFile {
public:
  CElfFile(int fd, uint64_t size) : m_fd(fd), m_size(size) {}

  // Written as size <= m_size - offset so offset+size cannot overflow. An offset equal to the file
  // size with size 0 still fits.
  bool Fits(uint64_t offset, uint64_t size) const { return offset <= m_size && size <= m_size - offset; }

  bool ReadAt(uint64_t offset, void* buf, uint64_t n) const {
    if (!Fits(offset, n)) return false;
    auto* p = static_cast<uint8_t*>(buf);
    while (n > 0) {
      // pread keeps no shared file position. The loop repeats on short reads, retries on EINTR and
      // fails on 0, which means the file ended before fstat's size.
      const ssize_t got = ::pread(m_fd, p, static_cast<size_t>(n), static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      p += got;
      n -= static_cast<uint64_t>(got);
      offset += static_cast<uint64_t>(got);
    }
    return true;
  }

  // A table of count entries of entrySize bytes, read whole.
  bool ReadTable(uint64_t offset, uint64_t entrySize, uint64_t count, std::vector<uint8_t>& out) const {
    // Bounding count by m_size/entrySize keeps count*entrySize from overflowing and keeps the
    // buffer no larger than the file.
    if (entrySize == 0 || count > m_size / entrySize) return false;
    out.resize(static_cast<size_t>(count * entrySize));
    return ReadAt(offset, out.data(), out.size());
  }

private:
  int m_fd;
  uint64_t m_size;
};

// Assembles a little-endian value, so bytes 34 12 give 0x1234.
uint64_t Le(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

struct CElfHeader {
  bool is64 = false;
  uint8_t identVersion = 0;
  uint16_t type = 0;
  uint16_t machine = 0;
  uint32_t version = 0;
  uint64_t phoff = 0;
  uint64_t shoff = 0;
  uint16_t ehsize = 0;
  uint16_t phentsize = 0;
  uint64_t phnum = 0;
  uint16_t shentsize = 0;
  uint64_t shnum = 0;
  uint64_t shstrndx = 0;
};

bool ReadHeader(const CElfFile& file, CElfHeader& h) {
  // The buffer holds a 64-bit header, but only the 32-bit size is read first, so a short 32-bit
  // file is not refused. The 64-bit size is read later if needed.
  uint8_t raw[sizeof(Elf64_Ehdr)] = {};
  if (!file.ReadAt(0, raw, sizeof(Elf32_Ehdr)) || std::memcmp(raw, ELFMAG, SELFMAG) != 0) return false;
  if (raw[EI_CLASS] != ELFCLASS32 && raw[EI_CLASS] != ELFCLASS64) return false;
  // Only little-endian files are accepted, because Le decodes every field that way.
  if (raw[EI_DATA] != ELFDATA2LSB) return false;
  h.is64 = raw[EI_CLASS] == ELFCLASS64;
  if (h.is64 && !file.ReadAt(0, raw, sizeof(Elf64_Ehdr))) return false;
  const bool w = h.is64;
  h.identVersion = raw[EI_VERSION];
  h.type = static_cast<uint16_t>(Le(raw + 0x10, 2));
  h.machine = static_cast<uint16_t>(Le(raw + 0x12, 2));
  h.version = static_cast<uint32_t>(Le(raw + 0x14, 4));
  // 64-bit files have 8-byte offset fields, so the later fields move; for example, shoff is at
  // 0x28 rather than 0x20.
  h.phoff = w ? Le(raw + 0x20, 8) : Le(raw + 0x1C, 4);
  h.shoff = w ? Le(raw + 0x28, 8) : Le(raw + 0x20, 4);
  h.ehsize = static_cast<uint16_t>(Le(raw + (w ? 0x34 : 0x28), 2));
  h.phentsize = static_cast<uint16_t>(Le(raw + (w ? 0x36 : 0x2A), 2));
  // The counts are held in 64 bits so that the extended values from section 0 fit.
  h.phnum = Le(raw + (w ? 0x38 : 0x2C), 2);
  h.shentsize = static_cast<uint16_t>(Le(raw + (w ? 0x3A : 0x2E), 2));
  h.shnum = Le(raw + (w ? 0x3C : 0x30), 2);
  h.shstrndx = Le(raw + (w ? 0x3E : 0x32), 2);
  return true;
}

bool IsSharedObjectOfThisMachine(const CElfHeader& h) {
  const bool w = h.is64;
  // The class must match this build, and each entry size must equal the exact structure size for
  // that class.
  return (w ? ELFCLASS64 : ELFCLASS32) == kThisClass && h.identVersion == EV_CURRENT &&
         h.version == EV_CURRENT && h.type == ET_DYN && h.machine == kThisMachine &&
         h.ehsize == (w ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr)) &&
         h.phentsize == (w ? sizeof(Elf64_Phdr) : sizeof(Elf32_Phdr)) &&
         h.shentsize == (w ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr));
}

// Whether the program headers and each segment's file bytes lie inside the
// file, and there is something to load at all.
bool SegmentsFit(const CElfFile& file, const CElfHeader& h) {
  std::vector<uint8_t> table;
  if (!file.ReadTable(h.phoff, h.phentsize, h.phnum, table)) return false;
  bool hasLoad = false;
  for (uint64_t i = 0; i < h.phnum; ++i) {
    // The stride is phentsize, which the check above has already required to equal the program
    // header size.
    const uint8_t* p = table.data() + i * h.phentsize;
    const uint32_t type = static_cast<uint32_t>(Le(p, 4));
    const uint64_t offset = h.is64 ? Le(p + 0x08, 8) : Le(p + 0x04, 4);
    const uint64_t filesz = h.is64 ? Le(p + 0x20, 8) : Le(p + 0x10, 4);
    const uint64_t memsz = h.is64 ? Le(p + 0x28, 8) : Le(p + 0x14, 4);
    // Every segment, not only PT_LOAD, must have its file bytes inside the file.
    if (!file.Fits(offset, filesz)) return false;
    if (type == PT_LOAD) {
      // A load segment with more file bytes than memory is refused, and at least one PT_LOAD is
      // required.
      if (filesz > memsz) return false;
      hasLoad = true;
    }
  }
  return hasLoad;
}

struct CSectionHeader {
  uint32_t name = 0;
  uint32_t type = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t link = 0;
};

// index must be below the number of entries read into table; the callers keep to this.
CSectionHeader SectionAt(const CElfHeader& h, const std::vector<uint8_t>& table, uint64_t index) {
  const uint8_t* p = table.data() + index * h.shentsize;
  CSectionHeader s;
  s.name = static_cast<uint32_t>(Le(p, 4));
  s.type = static_cast<uint32_t>(Le(p + 4, 4));
  s.offset = h.is64 ? Le(p + 0x18, 8) : Le(p + 0x10, 4);
  s.size = h.is64 ? Le(p + 0x20, 8) : Le(p + 0x14, 4);
  s.link = static_cast<uint32_t>(Le(p + (h.is64 ? 0x28 : 0x18), 4));
  return s;
}

// Reads the section headers; large counts live in the first one.
bool ReadSectionTable(const CElfFile& file, CElfHeader& h, std::vector<uint8_t>& table) {
  const uint64_t minEntry = h.is64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
  // Entries larger than the structure are allowed here, and SectionAt reads only fields within the
  // structure's size.
  if (h.shoff == 0 || h.shentsize < minEntry) return false;
  // A zero shnum means the real count is in section 0's size field, and SHN_XINDEX means the
  // name-table index is in its link field.
  if (h.shnum == 0 || h.shstrndx == SHN_XINDEX) {
    if (!file.ReadTable(h.shoff, h.shentsize, 1, table)) return false;
    const CSectionHeader first = SectionAt(h, table, 0);
    if (h.shnum == 0) h.shnum = first.size;
    if (h.shstrndx == SHN_XINDEX) h.shstrndx = first.link;
  }
  // The name-table index must name a real entry, so shnum 5 with shstrndx 5 is refused.
  if (h.shnum == 0 || h.shstrndx >= h.shnum) return false;
  // Replaces the one-entry read with the whole table at the resolved count.
  return file.ReadTable(h.shoff, h.shentsize, h.shnum, table);
}

}  // namespace

int ReadElfSection(const std::string& path, std::string_view name, std::vector<uint8_t>& out, EElfFile kind) {
  out.clear();
  CFileDescriptor fd(path);
  if (fd.Get() < 0) return ELF_CANNOT_OPEN;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return ELF_CANNOT_OPEN;
  const CElfFile file(fd.Get(), static_cast<uint64_t>(st.st_size));

  CElfHeader h;
  if (!ReadHeader(file, h)) return ELF_NOT_ELF;
  const bool module = kind == EElfFile::SharedObjectOfThisMachine;
  if (module && (!IsSharedObjectOfThisMachine(h) || !SegmentsFit(file, h))) return ELF_NOT_ELF;
  std::vector<uint8_t> table;
  if (!ReadSectionTable(file, h, table)) return ELF_NOT_ELF;
  if (module) {
    // Entry 0 is the reserved null entry. NOBITS sections have no file bytes, so they are exempt.
    for (uint64_t i = 1; i < h.shnum; ++i) {
      const CSectionHeader s = SectionAt(h, table, i);
      if (s.type != SHT_NULL && s.type != SHT_NOBITS && !file.Fits(s.offset, s.size)) return ELF_NOT_ELF;
    }
  }

  const CSectionHeader strtab = SectionAt(h, table, h.shstrndx);
  // The name table is read whole, within the kMaxSection limit.
  if (strtab.type == SHT_NOBITS || strtab.size > kMaxSection) return ELF_NOT_ELF;
  std::vector<char> names(static_cast<size_t>(strtab.size));
  if (!file.ReadAt(strtab.offset, names.data(), names.size())) return ELF_NOT_ELF;

  for (uint64_t i = 1; i < h.shnum; ++i) {
    const CSectionHeader s = SectionAt(h, table, i);
    // A name offset beyond the table skips the entry instead of failing.
    if (s.name >= names.size()) continue;
    const char* text = names.data() + s.name;
    const size_t maxLen = names.size() - s.name;
    const size_t len = strnlen(text, maxLen);
    // A name with no NUL before the table's end is skipped; a match must be exact.
    if (len == maxLen || std::string_view(text, len) != name) continue;
    // The first section with the name decides the result. A NOBITS or oversized match returns
    // ELF_NO_SECTION without looking at later sections.
    if (s.type == SHT_NOBITS || s.size > kMaxSection) return ELF_NO_SECTION;
    // Needed for the other kind, which skipped the check of all sections above.
    if (!file.Fits(s.offset, s.size)) return ELF_NOT_ELF;
    out.resize(static_cast<size_t>(s.size));
    if (!file.ReadAt(s.offset, out.data(), out.size())) {
      out.clear();
      return ELF_NOT_ELF;
    }
    return ELF_OK;
  }
  return ELF_NO_SECTION;
}

}  // namespace qt40
