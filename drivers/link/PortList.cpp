#include "drivers/link/PortList.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <unistd.h>

#include <libserialport.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include "drivers/link/PortMap.h"

namespace qt40 {
namespace {

namespace fs = std::filesystem;

constexpr const char* kByIdFolder = "/dev/serial/by-id";

// The device a path finally stands for; the path itself when it resolves to nothing.
std::string Resolved(const std::string& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  return error ? path : real.string();
}

bool DeviceExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::exists(path, error);
}

}  // namespace

std::vector<CComPortState> ListComPorts() {
  std::vector<CComPortState> coms;
  for (uint32_t port = 0; port < kComPortCount; ++port) {
    CComPortState state;
    state.port = port;
    state.configured = !ConfiguredComPath(port).empty();
    state.path = ComPortDevicePath(port).value_or("");
    state.exists = DeviceExists(state.path);
    coms.push_back(state);
  }
  return coms;
}

std::vector<CSerialPortFound> ListSerialPorts() {
  std::vector<CSerialPortFound> found;
  sp_port** ports = nullptr;
  if (sp_list_ports(&ports) != SP_OK) return found;
  for (sp_port** port = ports; *port; ++port) {
    CSerialPortFound entry;
    if (const char* name = sp_get_port_name(*port)) entry.path = name;
    if (const char* text = sp_get_port_description(*port)) entry.description = text;
    if (!entry.path.empty()) found.push_back(entry);
  }
  sp_free_port_list(ports);

  std::error_code error;
  for (fs::directory_iterator it(kByIdFolder, error), end; !error && it != end; it.increment(error)) {
    const std::string device = Resolved(it->path().string());
    for (CSerialPortFound& entry : found)
      if (entry.byId.empty() && Resolved(entry.path) == device) entry.byId = it->path().string();
  }
  std::sort(found.begin(), found.end(),
            [](const CSerialPortFound& a, const CSerialPortFound& b) { return a.path < b.path; });
  return found;
}

std::vector<CSerialPortFound> UnnamedSerialPorts(const std::vector<CComPortState>& coms,
                                                 const std::vector<CSerialPortFound>& found) {
  std::set<std::string> named;
  for (const CComPortState& com : coms) {
    named.insert(com.path);
    named.insert(Resolved(com.path));
  }
  std::vector<CSerialPortFound> unnamed;
  for (const CSerialPortFound& entry : found) {
    const bool isNamed = named.count(entry.path) || named.count(Resolved(entry.path)) ||
                         (!entry.byId.empty() && named.count(entry.byId));
    if (!isNamed) unnamed.push_back(entry);
  }
  return unnamed;
}

int FreeComPort(const std::vector<CComPortState>& coms) {
  for (const CComPortState& com : coms)
    if (!com.configured || !com.exists) return static_cast<int>(com.port);
  return -1;
}

bool WriteComPortPath(uint32_t port, const std::string& path) {
  const std::string file = PortMapFilePath();
  if (file.empty() || port >= kComPortCount) return false;
  wxLogNull quiet;  // a damaged file reads as far as it makes sense
  std::unique_ptr<wxFileConfig> config;
  if (access(file.c_str(), R_OK) == 0) {
    wxFileInputStream input(wxString::FromUTF8(file));
    if (!input.IsOk()) return false;
    config = std::make_unique<wxFileConfig>(input, wxConvUTF8);
  } else {
    wxMemoryInputStream empty("", 0);
    config = std::make_unique<wxFileConfig>(empty, wxConvUTF8);
  }
  config->SetExpandEnvVars(false);
  config->Write(wxString::Format("/Ports/COM%u", port + 1), wxString::FromUTF8(path));

  std::error_code error;
  fs::create_directories(fs::path(file).parent_path(), error);
  const std::string temporary = file + ".tmp" + std::to_string(getpid());
  {
    wxFileOutputStream output(wxString::FromUTF8(temporary));
    if (!output.IsOk() || !config->Save(output, wxConvUTF8) || !output.Close()) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), file.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace qt40
