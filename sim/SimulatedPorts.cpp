#include "sim/SimulatedPorts.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>

#include "drivers/link/LineProviders.h"
#include "drivers/link/SerialPort.h"
#include "sim/InProcessDevice.h"

namespace mu50 {
namespace {

// The line is the driver's side of a pseudo-terminal whose other side the
// in-process device serves in the protocol the line will carry.
int OpenSimulatedLine(const std::string&, const qt40::CLineSettings& settings,
                      std::unique_ptr<qt40::CLine>& line) {
  const std::string path = OpenInProcessLine(settings.protocol == qt40::LineProtocol::Modbus);
  if (path.empty()) return EIO;
  auto serial = std::make_unique<qt40::CSerialPort>();
  const int error = serial->Open(path, settings.baud, settings.dataBits, settings.parity, settings.stopBits);
  if (error == 0) line = std::move(serial);
  return error;
}

}  // namespace

void RegisterSimulatedPorts() {
  static std::once_flag once;
  std::call_once(once, [] {
    qt40::RegisterLineProvider({{kSimIso1745Port, kSimModbusPort}, {kSimPortName}, OpenSimulatedLine});
  });
}

}  // namespace mu50
