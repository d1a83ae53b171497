#include "sim/InProcessDevice.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>

#include "sim/ServedLine.h"
#include "sim/SimOptions.h"

namespace mu50 {
namespace {

constexpr int kDemoBlocks = 12;

// Everything of the in-process device; the lines go before the device.
class CInProcessHost {
public:
  CInProcessHost() {
    // "SIM/MU50" comes with an engineering, so that a first upload shows
    // something; QT40_SIM_OPTIONS may set up another one.
    m_device.GenerateBlocks(kDemoBlocks);
    // Alone on its line, it answers whatever address the user has set (over
    // Modbus 1 to 99: 0 is the broadcast); --address makes it strict.
    m_options.anyAddress = true;
    const char* text = std::getenv("QT40_SIM_OPTIONS");
    if (!text || !*text) return;
    std::vector<std::string> args;
    std::istringstream words{std::string(text)};
    for (std::string word; words >> word;) args.push_back(word);
    std::string error;
    if (!ConfigureFromArgs(m_device, m_options, args, error))
      std::fprintf(stderr, "QT40_SIM_OPTIONS: %s\n", error.c_str());
  }

  CSimDevice& Device() { return m_device; }

  std::string Open(bool modbus) {
    std::lock_guard lock(m_mutex);
    auto& line = m_lines[modbus ? 1 : 0];
    if (!line || !line->Running()) {
      line.reset();
      std::string error;
      auto created = std::make_unique<CServedLine>(m_device, m_options, modbus, error);
      if (!created->Running()) return {};
      line = std::move(created);
    }
    return line->Path();
  }

  CServeOptions Options() {
    std::lock_guard lock(m_mutex);
    return m_options;
  }

  void SetOptions(const CServeOptions& options) {
    std::lock_guard lock(m_mutex);
    m_options = options;
    for (auto& line : m_lines) line.reset();
  }

private:
  CSimDevice m_device;
  CServeOptions m_options;
  std::mutex m_mutex;
  std::array<std::unique_ptr<CServedLine>, 2> m_lines;
};

CInProcessHost& Host() {
  static CInProcessHost host;
  return host;
}

}  // namespace

CSimDevice& InProcessDevice() { return Host().Device(); }

std::string OpenInProcessLine(bool modbus) { return Host().Open(modbus); }

CServeOptions InProcessServeOptions() { return Host().Options(); }

void SetInProcessServeOptions(const CServeOptions& options) { Host().SetOptions(options); }

}  // namespace mu50
