#pragma once
// A loaded shared library (dlopen), closed when the object goes.

#include <string>

namespace qt40 {

class CDynamicLibrary {
public:
  CDynamicLibrary() = default;
  // Loads path (RTLD_NOW | RTLD_LOCAL); check IsLoaded().
  explicit CDynamicLibrary(const std::string& path);
  ~CDynamicLibrary();
  CDynamicLibrary(CDynamicLibrary&& other) noexcept;
  CDynamicLibrary& operator=(CDynamicLibrary&& other) noexcept;
  CDynamicLibrary(const CDynamicLibrary&) = delete;
  CDynamicLibrary& operator=(const CDynamicLibrary&) = delete;

  // Releases any library held, then loads path. A path without '/' goes
  // through the system's library search. False when it does not load.
  bool Load(const std::string& path);
  void Unload();

  bool IsLoaded() const { return m_pHandle != nullptr; }
  const std::string& Path() const { return m_strPath; }
  // dlerror() text of the last failed Load or Symbol.
  const std::string& LastError() const { return m_strError; }

  // An exported symbol; nullptr when absent or nothing is loaded.
  void* Symbol(const char* name);
  template <class F>
  F Function(const char* name) {
    return reinterpret_cast<F>(Symbol(name));
  }

private:
  void* m_pHandle = nullptr;
  std::string m_strPath;
  std::string m_strError;
};

}  // namespace qt40
