/*
 * Reads a device's identity over a link set up from the options, prints it as text or JSON, and
 * saves the link settings with the exit status.
 */
#include <iostream>

#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "fleet/ProjectReport.h"
#include "cli/TerminalFrontEnd.h"
#include "comm/Communication.h"
#include "platform/FrontEnd.h"
#include "project/MU50.h"
#include "resources/QT40Ids.h"

namespace qt40::cli {

namespace {

CJson DeviceInfoJson(const CMU50Project& device, const CCommunication& communication) {
  CJson document = NewJsonDocument();
  // A non-zero ComType is reported as modbus and zero as iso1745.
  document["protocol"] = communication.ComType != 0 ? "modbus" : "iso1745";
  document["baud"] = communication.Baudrate;
  document["address"] = communication.Address;
  AddDeviceIdentityJson(document, &device);
  return document;
}

}  // namespace

int RunInfoCommand(const CLinkOptions& link, const CInfoOptions& options, CTerminalFrontEnd& frontEnd) {
  std::string error;
  CCommunication channel;
  if (int exit = ApplyLinkOptions(link, channel, error); exit != 0) {
    frontEnd.WriteLine(error);
    return exit;
  }
  CFrameTraceGuard trace(frontEnd, link.bTrace);
  CMU50 mu50(channel);
  const COutcome outcome = mu50.ReadInfo();
  // The panes and progress are reset before any output, whether or not the read succeeded.
  StatusSetPaneText(kProgressPane, " ");
  StatusSetPaneTextId(kMessagePane, IDS_IDLE_MESSAGE);
  frontEnd.FinishProgress();
  if (!outcome.Ok()) return SaveLinkSettings(link, channel, 0, ExitStatusOf(outcome), frontEnd);
  if (options.bJson)
    WriteJsonDocument(std::cout, DeviceInfoJson(mu50.m_deviceProject, channel));
  else
    WriteDeviceInfoText(std::cout, mu50.m_deviceProject);
  // Standard output is flushed first, so a failed write's status is what SaveLinkSettings
  // receives.
  return SaveLinkSettings(link, channel, 0, FinishStandardOutput(frontEnd, kExitOk), frontEnd);
}

}  // namespace qt40::cli
