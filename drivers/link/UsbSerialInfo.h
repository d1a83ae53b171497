#pragma once
// What the system tells of a serial port that is a USB adapter: its driver,
// its USB identity and its latency timer, read from sysfs. The port list of
// qt40 and of the parameters dialog show it, so that an adapter that holds
// answers back is recognised.

#include <optional>
#include <string>

namespace qt40 {

struct CUsbSerialInfo {
  std::string driver;        // e.g. "ftdi_sio", "cp210x", "cdc_acm"
  std::string vendorId;      // four hex digits, e.g. "0403"
  std::string productId;     // e.g. "6001"
  std::string manufacturer;  // each empty where the device does not say
  std::string product;
  std::string serial;
  // The adapter's latency timer in ms, where its driver has one, and the
  // sysfs file that holds it.
  std::optional<int> latencyTimerMs;
  std::string latencyTimerFile;
};

// The sysfs tree read: $QT40_SYSFS_ROOT when set and not empty, else /sys.
std::string SysfsRoot();

// For the device at path (followed through links such as
// /dev/serial/by-id/...): its USB details; nullopt for a port that is no USB
// device or that sysfs does not know.
std::optional<CUsbSerialInfo> ReadUsbSerialInfo(const std::string& path);

// Whether the latency timer holds answers back: above 1 ms.
inline bool SlowLatencyTimer(const CUsbSerialInfo& info) {
  return info.latencyTimerMs && *info.latencyTimerMs > 1;
}

// One line for people: "ftdi_sio, USB 0403:6001 FTDI FT232R USB UART
// serial A1B2C3, latency timer 16 ms".
std::string UsbSerialSummary(const CUsbSerialInfo& info);

// The advice for a slow latency timer, naming the file that sets it; empty
// for a timer that holds nothing back.
std::string LatencyTimerHint(const CUsbSerialInfo& info);

}  // namespace qt40
