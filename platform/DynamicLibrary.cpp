/*
 * Owns at most one dlopen handle and closes it with dlclose on Unload, on Load and on destruction.
 * A move hands the handle over and leaves the source null, so only one object closes it. The path
 * is recorded even when loading fails, and the error text stays until the next Load or failed
 * Symbol.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace qt40 {

CDynamicLibrary::CDynamicLibrary(const std::string& path) { Load(path); }

CDynamicLibrary::~CDynamicLibrary() { Unload(); }

CDynamicLibrary::CDynamicLibrary(CDynamicLibrary&& other) noexcept
    : m_pHandle(std::exchange(other.m_pHandle, nullptr)),
      m_strPath(std::move(other.m_strPath)),
      m_strError(std::move(other.m_strError)) {}

CDynamicLibrary& CDynamicLibrary::operator=(CDynamicLibrary&& other) noexcept {
  if (this != &other) {
    // The library held here is released before the other object's handle is taken over.
    Unload();
    m_pHandle = std::exchange(other.m_pHandle, nullptr);
    m_strPath = std::move(other.m_strPath);
    m_strError = std::move(other.m_strError);
  }
  return *this;
}

bool CDynamicLibrary::Load(const std::string& path) {
  Unload();
  m_strPath = path;
  m_strError.clear();
  // RTLD_NOW resolves every symbol at load time, so missing dependencies fail here. RTLD_LOCAL
  // keeps this library's symbols from resolving libraries loaded later.
  m_pHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_pHandle) {
    const char* error = dlerror();
    m_strError = error ? error : "dlopen failed";
    return false;
  }
  return true;
}

void CDynamicLibrary::Unload() {
  if (m_pHandle) {
    dlclose(m_pHandle);
    m_pHandle = nullptr;
  }
}

void* CDynamicLibrary::Symbol(const char* name) {
  if (!m_pHandle) return nullptr;
  // Clears any pending error, so the dlerror below reports only this lookup.
  dlerror();
  void* symbol = dlsym(m_pHandle, name);
  // A null result counts as failure; a successful lookup leaves the last error untouched.
  if (!symbol) {
    const char* error = dlerror();
    m_strError = error ? error : "symbol not found";
  }
  return symbol;
}

}  // namespace qt40
