/*
 * Uploads one found device's engineering into memory and compares it with a project file.
 * CompareFoundDevice points the channel at the device and runs CUploadForComparison under a
 * recording front end that offers the project's password. It then maps the outcome: a refused
 * project password is Different, a cancelled login is Protected, and any other failure is Failed.
 * Otherwise WriteVerifyDiff decides between Equal and Different.
 */
#include "fleet/DeviceComparison.h"

#include <optional>
#include <sstream>

#include "comm/Communication.h"
#include "fleet/DeviceFrontEnd.h"
#include "project/MU50.h"
#include "project/UploadCommand.h"

namespace qt40::fleet {
namespace {

// The upload into memory only: the comparison tells the outcome.
class CUploadForComparison final : public CUploadCommand {
public:
  using CUploadCommand::CUploadCommand;

protected:
  // Saves nothing; the uploaded engineering stays in mu50.m_deviceProject for the diff below.
  bool OnProjectTaken() override { return false; }
  void ShowSuccess(unsigned) override {}
};

}  // namespace

CDeviceComparison CompareFoundDevice(CCommunication& channel, const std::string& port, const CFoundDevice& device,
                                     const CComparedProject& file, int16_t timeOut, int gapMs) {
  CDeviceComparison comparison;
  const CMU50Project& project = *file.project;
  // The project's password is offered only when its password state is nonzero and the text is not
  // empty; with none, CDeviceFrontEnd cancels the login.
  const bool projectPassword = project.m_nPasswordState != 0 && !project.m_strProjectPassword.empty();
  std::optional<std::string> password;
  if (projectPassword) password = project.m_strProjectPassword;

  SetLineProtocol(channel, device.comType, device.baud, timeOut, gapMs);
  channel.Address = static_cast<int16_t>(device.address);
  CDeviceFrontEnd recorder(password);
  CMU50 mu50(channel);
  CUploadForComparison upload(mu50);
  COutcome outcome;
  {
    CThreadFrontEndScope scope(recorder);
    outcome = upload.Run();
  }
  comparison.message = recorder.Messages();
  const std::string header =
      "--- " + file.name + "\n+++ device at " + port + ", address " + std::to_string(device.address) + '\n';
  // A refusal counts as a difference only when the project supplied the password; a Password
  // outcome without one falls through to Failed.
  if (outcome.Kind() == EOutcome::Password && projectPassword) {
    comparison.result = EComparison::Different;
    comparison.differences =
        header + "password: differs (the device refused the password of the project; its engineering was not read)\n";
    return comparison;
  }
  if (outcome.Kind() == EOutcome::Cancelled) {
    comparison.result = EComparison::Protected;
    if (comparison.message.empty()) comparison.message = "The device is password protected.";
    return comparison;
  }
  if (!outcome.Ok()) {
    comparison.result = EComparison::Failed;
    if (comparison.message.empty()) comparison.message = "The upload failed.";
    return comparison;
  }
  CVerifyRules rules = file.rules;
  // bModbus follows the protocol the device answered on, whatever the file's rules say.
  rules.bModbus = device.comType != 0;
  std::ostringstream differences;
  // A true return means differences were written into the stream; the header is put in front of
  // them.
  if (WriteVerifyDiff(differences, project, mu50.m_deviceProject, rules)) {
    comparison.result = EComparison::Different;
    comparison.differences = header + differences.str();
  } else {
    comparison.result = EComparison::Equal;
  }
  return comparison;
}

}  // namespace qt40::fleet
