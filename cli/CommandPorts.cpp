#include <iomanip>
#include <iostream>

#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/TextEscape.h"
#include "drivers/link/PortList.h"

namespace qt40::cli {
namespace {

void WritePortsText(std::ostream& out, const std::vector<CComPortState>& coms,
                    const std::vector<CSerialPortFound>& others) {
  for (const CComPortState& com : coms)
    out << "COM" << com.port + 1 << "  " << std::left << std::setw(24) << com.path << std::right << ' '
        << (com.exists ? "present" : "missing") << (com.configured ? "" : "  (default)") << '\n';
  out << "\nOther serial ports:" << (others.empty() ? " none\n" : "\n");
  for (const CSerialPortFound& port : others) {
    out << "  " << port.path;
    if (!port.description.empty()) out << "  " << port.description;
    if (!port.byId.empty()) out << "  (" << port.byId << ')';
    out << '\n';
  }
}

void WritePortsJson(std::ostream& out, const std::vector<CComPortState>& coms,
                    const std::vector<CSerialPortFound>& others) {
  out << "{\n  \"com\": [";
  for (size_t i = 0; i < coms.size(); ++i) {
    const CComPortState& com = coms[i];
    out << (i ? ",\n" : "\n") << "    {\"name\": \"COM" << com.port + 1 << "\", \"comPort\": " << com.port
        << ", \"device\": " << JsonQuoteUtf8(com.path)
        << ", \"configured\": " << (com.configured ? "true" : "false")
        << ", \"exists\": " << (com.exists ? "true" : "false") << '}';
  }
  out << (coms.empty() ? "],\n" : "\n  ],\n") << "  \"other\": [";
  for (size_t i = 0; i < others.size(); ++i) {
    const CSerialPortFound& port = others[i];
    out << (i ? ",\n" : "\n") << "    {\"device\": " << JsonQuoteUtf8(port.path)
        << ", \"description\": " << JsonQuoteUtf8(port.description)
        << ", \"byId\": " << (port.byId.empty() ? "null" : JsonQuoteUtf8(port.byId)) << '}';
  }
  out << (others.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace

int RunPortsCommand(const CPortsOptions& options, CTerminalFrontEnd& frontEnd) {
  const std::vector<CComPortState> coms = ListComPorts();
  const std::vector<CSerialPortFound> others = UnnamedSerialPorts(coms, ListSerialPorts());
  if (options.bJson)
    WritePortsJson(std::cout, coms, others);
  else
    WritePortsText(std::cout, coms, others);
  return FinishStandardOutput(frontEnd, kExitOk);
}

}  // namespace qt40::cli
