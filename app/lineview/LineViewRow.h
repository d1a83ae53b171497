#pragma once
// One device of the line view: where it was found, what its identity read
// gave, and what the last action on it ended with. The rows outlive the
// window in the settings, each as one line of text.

#include <optional>
#include <string>

#include "fleet/DeviceScan.h"

struct CLineViewRow {
  std::string port;  // as the port list names it: COM1, SIM, a device path
  qt40::fleet::CFoundDevice device;
  std::string status;       // what the last scan or action on the device ended with
  std::string differences;  // of the last comparison, as diff prints them; empty when equal

  // The same device: one port, protocol, speed and address.
  bool SameDevice(const CLineViewRow& other) const;
  // The columns after the port: protocol, speed, address, HW-Code, SW-Code,
  // operating version, password as the info view shows them ("failed" and
  // empty fields when the identity read failed).
  std::string Column(int column) const;
};

// "port\tprotocol\tspeed\taddress\tstatus\tidentity values..."; the status of
// the identity read and the raw identity, so that a remembered row shows and
// names its files as it did when it was found.
std::string RowSettingText(const CLineViewRow& row);
std::optional<CLineViewRow> RowFromSettingText(const std::string& text);
