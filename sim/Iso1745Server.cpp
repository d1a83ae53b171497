// The ISO 1745 side of the simulated device.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "sim/Iso1745Server.h"

#include "drivers/link/IsoFrame.h"
#include "sim/LineClock.h"
#include "sim/LineIo.h"
#include "sim/MasterLine.h"
#include "sim/SimDevice.h"

namespace mu50 {
namespace {

using qt40::CIsoFrameReader;

// Turns bytes into log text. ACK and NAK get their names, and other control or non-ASCII bytes
// become two hex digits in angle brackets, so byte 0x02 shows as "<02>".
std::string Printable(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == qt40::kAck) {
      text += "<ACK>";
    } else if (byte == qt40::kNak) {
      text += "<NAK>";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", byte);
      text += hex;
    } else {
      text += c;
    }
  }
  return text;
}

// Keeps state across the frames of one served line: the request count that faults are measured
// against, the last answer a NAK repeats, the last text Stale sends, and the sendings BadBcc has
// left to corrupt.
class CIsoSession {
public:
  CIsoSession(const CDeviceLookup& devices, int fd, const CServeOptions& options)
      : m_devices(devices), m_nFd(fd), m_options(options), m_clock(options, 10, 0) {}

  // Bytes of a request arrived (a 7E1 line: 10 bits a character).
  void Heard(size_t count) { m_clock.Heard(count); }

  // Handles one complete unit the reader found.
  void Handle(CIsoFrameReader::Result result, const CIsoFrameReader& reader) {
    // With no answer kept (before the first request, or after a bad frame cleared it) a NAK from
    // the master gets nothing back.
    if (result == CIsoFrameReader::Result::Nak) {
      // The master could not read the answer: send it again.
      if (!m_strLastAnswer.empty()) {
        Log("<NAK>", m_strLastAnswer);
        SendAnswer(m_strLastAnswer);
      }
      return;
    }
    if (result != CIsoFrameReader::Result::Frame) return;
    const std::string& text = reader.Text();
    // Text positions 2 and 3 hold the two-digit address, so '0' and '7' give 7; the command starts
    // at position 4.
    int address = -1;
    if (text.size() >= 4 && IsDigit(text[2]) && IsDigit(text[3]))
      address = (text[2] - '0') * 10 + (text[3] - '0');
    CSimDevice* device = address >= 0 ? m_devices(address) : nullptr;
    // Leaves m_strLastAnswer untouched, so a frame for another address does not stop a later NAK
    // from getting this line's last answer again.
    if (address >= 0 && device == nullptr) return;  // no device of ours has that address
    // Cleared before any check, so that a NAK after a refused frame does not bring back an answer
    // to an older request.
    m_strLastAnswer.clear();
    // A request cut to the reader's limit is not what was sent: refuse it.
    if (!reader.BccOk() || address < 0 || reader.Truncated()) {
      Log(text, "<NAK> (bad frame)");
      SendRaw(std::string(1, static_cast<char>(qt40::kNak)));
      return;
    }
    // Only frames that pass the checks are counted, so a fault's atRequest counts valid requests
    // to any device served on this line.
    ++m_nRequests;
    std::string command = text.substr(4);
    const CFault& fault = m_options.fault;
    if (fault.Hits(m_nRequests, FaultKind::NoAnswer)) {
      Log(text, "(no answer: injected)");
      return;
    }
    // ModbusException has no ISO 1745 form and is answered as a plain NAK.
    if (fault.Hits(m_nRequests, FaultKind::Nak) || fault.Hits(m_nRequests, FaultKind::ModbusException)) {
      Log(text, "<NAK> (injected)");
      SendRaw(std::string(1, static_cast<char>(qt40::kNak)));
      return;
    }
    // Only commands holding '=' are writes; a read that the fault hits is answered normally.
    if (fault.Hits(m_nRequests, FaultKind::DropWrite) && command.find('=') != std::string::npos) {
      m_strLastAnswer = std::string(1, static_cast<char>(qt40::kAck));
      Log(text, "<ACK> (write dropped: injected)");
      SendAnswer(m_strLastAnswer);
      return;
    }
    // Set only at exactly atRequest and reset on every request, so the repeats of one answer are
    // what get corrupted. With count 2, the first sending and the first NAK repeat are damaged and
    // the second repeat goes out intact.
    int corrupt = fault.kind == FaultKind::BadBcc && m_nRequests == fault.atRequest
                      ? std::max(fault.count, 1)
                      : 0;
    m_nCorruptLeft = corrupt;
    CSimDevice::Reply reply = device->Execute(command);
    switch (reply.kind) {
      case CSimDevice::ReplyKind::Text: {
        std::string sent =
            fault.Hits(m_nRequests, FaultKind::Stale) && !m_strLastText.empty() ? m_strLastText : reply.text;
        // Without '=', npos + 1 wraps to 0 and the NUL goes first; "A=5" becomes "A=" NUL "5".
        if (fault.Hits(m_nRequests, FaultKind::NulByte)) sent.insert(std::min(sent.find('=') + 1, sent.size()), 1, '\0');
        m_strLastAnswer = qt40::BuildIsoFrame(sent);
        m_strLastText = reply.text;
        break;
      }
      case CSimDevice::ReplyKind::Ack: m_strLastAnswer = std::string(1, static_cast<char>(qt40::kAck)); break;
      case CSimDevice::ReplyKind::Nak: m_strLastAnswer = std::string(1, static_cast<char>(qt40::kNak)); break;
      case CSimDevice::ReplyKind::Silent: break;
    }
    Log(text, m_strLastAnswer.empty() ? "(silent)" : m_strLastAnswer);
    if (!m_strLastAnswer.empty()) SendAnswer(m_strLastAnswer);
  }

private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  void SendAnswer(std::string bytes) {
    // Only STX-framed answers are corrupted: a lone ACK or NAK is never touched, and the XOR hits
    // the final check byte.
    if (m_nCorruptLeft > 0 && bytes.size() > 1 && bytes.front() == static_cast<char>(qt40::kStx)) {
      --m_nCorruptLeft;
      bytes.back() = static_cast<char>(bytes.back() ^ 0x5A);
      if (m_options.log) std::fprintf(stderr, "   (check byte corrupted)\n");
    }
    SendRaw(bytes);
  }

  void SendRaw(const std::string& bytes) {
    m_clock.Answer(m_nFd, bytes);
  }

  void Log(const std::string& request, const std::string& answer) const {
    if (!m_options.log) return;
    std::fprintf(stderr, "-> %s\n<- %s\n", Printable(request).c_str(), Printable(answer).c_str());
    std::fflush(stderr);
  }

  const CDeviceLookup& m_devices;
  int m_nFd;
  const CServeOptions& m_options;
  CLineClock m_clock;
  int m_nRequests = 0;
  int m_nCorruptLeft = 0;
  std::string m_strLastAnswer;
  std::string m_strLastText;  // the last text answer the device gave
};

}  // namespace

void ServeIso1745(CSimDevice& device, int fd, const CServeOptions& options,
                  const CStopSignal& stop) {
  ServeIso1745(SingleDevice(device, options), fd, options, stop);
}

void ServeIso1745(const CDeviceLookup& devices, int fd, const CServeOptions& options,
                  const CStopSignal& stop) {
  CIsoSession session(devices, fd, options);
  // The reader keeps a partial frame across reads; units beyond 4096 bytes come back Truncated and
  // get a NAK.
  CIsoFrameReader reader(4096);
  CMasterCheck master(fd, options);
  uint8_t chunk[512];
  while (!stop.Raised()) {
    // A timeout of -1 blocks until bytes arrive or the stop descriptor wakes the poll.
    int got = ReadFromLine(fd, chunk, sizeof chunk, -1, stop.Fd());
    if (got < 0) return;
    if (got > 0 && !master.Hears()) {
      // A receiver at another speed makes nothing of the bytes.
      reader.Reset();
      continue;
    }
    session.Heard(static_cast<size_t>(got));
    size_t offset = 0;
    // One chunk can hold several units or part of one; Feed reports the bytes it used, and the
    // rest is fed again, handling each finished unit in order.
    while (offset < static_cast<size_t>(got)) {
      size_t used = 0;
      auto result = reader.Feed(chunk + offset, static_cast<size_t>(got) - offset, &used);
      offset += used;
      if (result != CIsoFrameReader::Result::Incomplete) session.Handle(result, reader);
    }
  }
}

}  // namespace mu50
