#include <iostream>

#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/ProjectReport.h"
#include "cli/TerminalFrontEnd.h"
#include "comm/Communication.h"
#include "platform/FrontEnd.h"
#include "project/MU50.h"
#include "resources/QT40Ids.h"

namespace qt40::cli {

namespace {

CJson DeviceInfoJson(const CMU50Project& device, const CCommunication& communication) {
  CJson document = NewJsonDocument();
  document["protocol"] = communication.ComType != 0 ? "modbus" : "iso1745";
  document["baud"] = communication.Baudrate;
  document["address"] = communication.Address;
  AddDeviceIdentityJson(document, &device);
  return document;
}

}  // namespace

int RunInfoCommand(const CLinkOptions& link, const CInfoOptions& options, CTerminalFrontEnd& frontEnd) {
  std::string error;
  if (int exit = ApplyLinkOptions(link, theCommunication, 0, error); exit != 0) {
    frontEnd.WriteLine(error);
    return exit;
  }
  CFrameTraceGuard trace(frontEnd, link.bTrace);
  CMU50 mu50;
  int status = mu50.ReadInfo();
  StatusSetPaneText(kProgressPane, " ");
  StatusSetPaneTextId(kMessagePane, IDS_IDLE_MESSAGE);
  frontEnd.FinishProgress();
  if (status != PROC_OK) return SaveLinkSettings(link, theCommunication, ExitStatusFromProcedure(status), frontEnd);
  if (options.bJson)
    WriteJsonDocument(std::cout, DeviceInfoJson(mu50.m_deviceProject, theCommunication));
  else
    WriteDeviceInfoText(std::cout, mu50.m_deviceProject);
  return SaveLinkSettings(link, theCommunication, FinishStandardOutput(frontEnd, kExitOk), frontEnd);
}

}  // namespace qt40::cli
