/*
 * Lists the COM ports the tool knows and the other serial ports found, as aligned text or as JSON,
 * with USB adapter details under each port where they can be read.
 */
#include <iomanip>
#include <iostream>

#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "fleet/JsonDocument.h"
#include "drivers/link/PortList.h"
#include "drivers/link/UsbSerialInfo.h"

namespace qt40::cli {
namespace {

// Below a port that is a USB adapter: what it is, and the advice for a slow
// latency timer.
void WriteUsbLines(std::ostream& out, const std::string& path, const char* indent) {
  // Without USB information for the path, nothing is printed.
  const std::optional<CUsbSerialInfo> usb = ReadUsbSerialInfo(path);
  if (!usb) return;
  out << indent << UsbSerialSummary(*usb) << '\n';
  if (SlowLatencyTimer(*usb)) out << indent << LatencyTimerHint(*usb) << '\n';
}

CJson UsbJson(const std::string& path) {
  const std::optional<CUsbSerialInfo> usb = ReadUsbSerialInfo(path);
  if (!usb) return CJson();
  // Empty texts become JSON null; the vendor and product IDs are always written as strings.
  auto textOrNull = [](const std::string& text) { return text.empty() ? CJson() : JsonUtf8Text(text); };
  const std::string hint = LatencyTimerHint(*usb);
  return {{"driver", textOrNull(usb->driver)},
          {"vendorId", JsonUtf8Text(usb->vendorId)},
          {"productId", JsonUtf8Text(usb->productId)},
          {"manufacturer", textOrNull(usb->manufacturer)},
          {"product", textOrNull(usb->product)},
          {"serial", textOrNull(usb->serial)},
          {"latencyTimerMs", usb->latencyTimerMs ? CJson(*usb->latencyTimerMs) : CJson()},
          {"hint", textOrNull(hint)}};
}

void WritePortsText(std::ostream& out, const std::vector<CComPortState>& coms,
                    const std::vector<CSerialPortFound>& others) {
  for (const CComPortState& com : coms) {
    // COM numbers are one-based, so port 0 shows as COM1; the path is left-aligned in 24 columns,
    // and an unconfigured port is marked "(default)".
    out << "COM" << com.port + 1 << "  " << std::left << std::setw(24) << com.path << std::right << ' '
        << (com.exists ? "present" : "missing") << (com.configured ? "" : "  (default)") << '\n';
    WriteUsbLines(out, com.path, "      ");
  }
  // When the list is empty, "none" goes on the heading line.
  out << "\nOther serial ports:" << (others.empty() ? " none\n" : "\n");
  for (const CSerialPortFound& port : others) {
    out << "  " << port.path;
    if (!port.description.empty()) out << "  " << port.description;
    if (!port.byId.empty()) out << "  (" << port.byId << ')';
    out << '\n';
    WriteUsbLines(out, port.path, "    ");
  }
}

CJson PortsJson(const std::vector<CComPortState>& coms, const std::vector<CSerialPortFound>& others) {
  CJson document = NewJsonDocument();
  CJson& comList = document["com"] = CJson::array();
  for (const CComPortState& com : coms)
    comList.push_back({{"name", "COM" + std::to_string(com.port + 1)},
                       {"comPort", com.port},
                       {"device", JsonUtf8Text(com.path)},
                       {"configured", com.configured},
                       {"exists", com.exists},
                       {"usb", UsbJson(com.path)}});
  CJson& otherList = document["other"] = CJson::array();
  for (const CSerialPortFound& port : others)
    otherList.push_back({{"device", JsonUtf8Text(port.path)},
                         {"description", JsonUtf8Text(port.description)},
                         {"byId", port.byId.empty() ? CJson() : JsonUtf8Text(port.byId)},
                         {"usb", UsbJson(port.path)}});
  return document;
}

}  // namespace

int RunPortsCommand(const CPortsOptions& options, CTerminalFrontEnd& frontEnd) {
  const std::vector<CComPortState> coms = ListComPorts();
  // The other ports are those from ListSerialPorts after filtering against the COM list.
  const std::vector<CSerialPortFound> others = UnnamedSerialPorts(coms, ListSerialPorts());
  if (options.bJson)
    WriteJsonDocument(std::cout, PortsJson(coms, others));
  else
    WritePortsText(std::cout, coms, others);
  return FinishStandardOutput(frontEnd, kExitOk);
}

}  // namespace qt40::cli
