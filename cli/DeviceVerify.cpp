/*
 * Checks a device against a project. VerifyDevice chooses a password, reads the device's
 * engineering through CUploadToMemory and compares it with the project. The result is written as
 * text differences or as the JSON document that VerifyJson builds. NamedVerifyRun fixes how the
 * file and the device are named in that output. A refused project password counts as a difference
 * rather than a failure.
 */
#include "cli/DeviceVerify.h"

#include <unistd.h>

#include <iostream>
#include <optional>
#include <sstream>

#include "cli/CliRuntime.h"
#include "fleet/DeviceScan.h"
#include "cli/ExitStatus.h"
#include "fleet/JsonDocument.h"
#include "cli/LinkOptions.h"
#include "cli/PasswordSource.h"
#include "cli/ProjectFileLoad.h"
#include "cli/TerminalFrontEnd.h"
#include "fleet/VerifyCompare.h"
#include "comm/Communication.h"
#include "platform/FrontEnd.h"
#include "project/MU50.h"
#include "project/UploadCommand.h"
#include "resources/QT40Ids.h"

namespace qt40::cli {
namespace {

// The upload without its success message: the comparison tells the outcome.
class CUploadToMemory final : public CUploadCommand {
public:
  CUploadToMemory(CMU50& mu50, CTerminalFrontEnd& frontEnd) : CUploadCommand(mu50), m_frontEnd(frontEnd) {}

protected:
  // Nothing is saved; VerifyDevice reads the engineering from the CMU50 after Run returns.
  bool OnProjectTaken() override { return false; }
  void OnStatusCleared() override { m_frontEnd.FinishProgress(); }

private:
  CTerminalFrontEnd& m_frontEnd;
};

// The verify document: the project, the device's line and the differences
// (doc/json.md, "verify"). deviceRead false: the device refused the
// project's password, so only the password is known to differ.
CJson VerifyJson(const CVerifyRun& run, const CCommunication& channel, bool deviceRead,
                 const CJson& differences) {
  CJson document = NewJsonDocument();
  // As named on the command line, as every document names a file.
  document["file"] = JsonUtf8Text(run.strFileArgument);
  document["port"] = JsonUtf8Text(run.strPortName);
  document["protocol"] = ProtocolName(channel.ComType);
  document["baud"] = channel.Baudrate;
  document["address"] = channel.Address;
  document["deviceRead"] = deviceRead;
  // The keys of the differences are merged at the top level, so a key of the same name replaces
  // one set above.
  document.update(differences);
  return document;
}

}  // namespace

CVerifyRun NamedVerifyRun(const std::string& portOption, const std::string& file,
                          const CCommunication& channel) {
  CVerifyRun run;
  run.strFileName = ShownProjectName(file);
  run.strFileArgument = file;
  run.strPortName = UsedPortName(portOption, channel);
  // For example, port COM3 and channel address 5 give "device at COM3, address 5".
  run.strDeviceName = "device at " + run.strPortName + ", address " + std::to_string(channel.Address);
  return run;
}

int VerifyDevice(const CMU50Project& file, const CVerifyRun& run, CCommunication& channel,
                 CTerminalFrontEnd& frontEnd, CMU50Project* readBack) {
  // A password the user gives is the device's; else the project's own is the
  // one the device must hold, and a refusal of it is a difference, not a
  // question for the user.
  std::optional<std::string> password;
  if (!run.strPasswordFile.empty()) {
    if (int exit = GivenPassword(run.strPasswordFile, password, frontEnd); exit != 0) return exit;
  }
  // The project's own password is used only when no file was given, the project has a nonzero
  // password state and its password is not empty.
  const bool projectPassword =
      !password && file.m_nPasswordState != 0 && !file.m_strProjectPassword.empty();
  if (projectPassword) {
    password = file.m_strProjectPassword;
  } else if (!password) {
    // With no file and no project password, the password comes from the sources GivenPassword
    // checks when it has no path.
    if (int exit = GivenPassword({}, password, frontEnd); exit != 0) return exit;
  }
  // A prompt is allowed only when standard input is a terminal and the project's password is not
  // the one in use.
  frontEnd.SetLoginSource(password, !projectPassword && isatty(STDIN_FILENO) != 0, false);

  CMU50 device(channel);
  CUploadToMemory command(device, frontEnd);
  const COutcome outcome = command.Run();
  if (!outcome.Ok()) {
    StatusSetPaneTextId(kMessagePane, IDS_IDLE_MESSAGE);
    frontEnd.FinishProgress();
    // Only a refusal of the project's password is a difference; a wrong password the user gave
    // reaches ExitStatusOf as kExitPassword.
    if (outcome.Kind() == EOutcome::Password && projectPassword) {
      if (run.bJson) {
        // An empty comparison is marked unequal, with only the password flagged as differing.
        CJson differences = VerifyDiffJson({}, {}, {});
        differences["equal"] = false;
        differences["password"]["differs"] = true;
        WriteJsonDocument(std::cout, VerifyJson(run, channel, false, differences));
      } else {
        std::cout << "--- " << run.strFileName << "\n+++ " << run.strDeviceName
                  << "\npassword: differs (the device refused the password of the project; its "
                     "engineering was not read)\n";
      }
      frontEnd.WriteLine("The device does not hold the engineering of " + run.strFileName + ".");
      return FinishStandardOutput(frontEnd, kExitDifferent);
    }
    if (outcome.Kind() == EOutcome::Cancelled && frontEnd.PasswordMissing())
      frontEnd.WriteLine("qt40: the device is password protected: give the password with --password-file, "
                         "QT40_PASSWORD or at the prompt on a terminal.");
    return ExitStatusOf(outcome);
  }

  // The copy is made before the comparison, from the engineering the device gave.
  if (readBack) readBack->CopyFrom(device.m_fileProject);
  CVerifyRules rules;
  rules.bTransmitAddress = run.bTransmitAddress;
  // Every nonzero channel type is compared as Modbus.
  rules.bModbus = channel.ComType != 0;
  rules.bRevealPassword = run.bRevealPassword;
  bool differ = false;
  if (run.bJson) {
    const CJson differences = VerifyDiffJson(file, device.m_deviceProject, rules);
    // The "equal" flag of the document decides the exit status.
    differ = !differences["equal"].get<bool>();
    WriteJsonDocument(std::cout, VerifyJson(run, channel, true, differences));
  } else {
    std::ostringstream differences;
    differ = WriteVerifyDiff(differences, file, device.m_deviceProject, rules);
    if (differ)
      std::cout << "--- " << run.strFileName << "\n+++ " << run.strDeviceName << '\n' << differences.str();
  }
  // The difference line is written even when quiet; the line saying the device holds the project
  // is not.
  if (differ)
    frontEnd.WriteLine("The device does not hold the engineering of " + run.strFileName + ".");
  else if (!frontEnd.Quiet())
    frontEnd.WriteLine("The device holds the engineering of " + run.strFileName + ".");
  return FinishStandardOutput(frontEnd, differ ? kExitDifferent : kExitOk);
}

}  // namespace qt40::cli
