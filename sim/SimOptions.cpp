/*
 * Turns simulator command-line text into device and line settings. CSimOptionSet registers its
 * options on a CLI::App, which fills the optional members only for options actually given. Apply
 * then copies each given value into CServeOptions and over the device's current identity and
 * password, so anything not given keeps its earlier value. ApplyForAddress runs Apply and then
 * makes one device of a multi-drop line differ by its address. ParseDeviceList and ParseFault turn
 * the --devices and --fault texts into structures, and ConfigureFromArgs parses an argument vector
 * and applies it in one call.
 */
#include "sim/SimOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>

#include "sim/SimDevice.h"

namespace mu50 {
namespace {

// True only when the whole text is a decimal int: "12" passes, while "12a", "" and an out-of-range
// "99999999999" fail; on a false result value may already hold a parsed prefix, as "12a" leaves
// 12.
bool ParseNumber(std::string_view text, int& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

void CSimOptionSet::AddTo(CLI::App& app) {
  app.add_option("--address", m_address, "answer this address 0..99 only (Modbus: 1..99)")->check(CLI::Range(0, 99));
  app.add_option("--baud", m_baud,
                 "line speed in bit/s (9600); on a pseudo-terminal a master at another speed or with 2 stop "
                 "bits is not heard")->check(CLI::PositiveNumber);
  app.add_option("--blocks", m_blocks, "generate an engineering of N blocks")->check(CLI::Range(0, 1950));
  app.add_option("--op-version", m_opVersion, "raw operating version as the device reports it");
  app.add_option("--sw-number", m_swNumber, "software number");
  app.add_option("--sw-version", m_swVersion, "software version");
  app.add_option("--hw-variant", m_hwVariant, "hardware variant");
  app.add_option("--hw-number", m_hwNumber, "hardware number");
  app.add_option("--ident21", m_ident21, "identity value 21,0,1");
  app.add_option("--ident23", m_ident23, "identity value 23,0,1");
  app.add_option("--ident27", m_ident27, "identity value 27,0,1");
  app.add_option("--password", m_password, "engineering password (the device is then protected)");
  app.add_option("--password-state", m_passwordState, "0 none, 1 accepted, 2 protected, 3 blocked");
  app.add_option("--password-mode", m_passwordMode, "password mode 21,0,4");
  app.add_option("--attempts", m_attempts, "wrong passwords allowed before blocking (0: no limit)");
  app.add_flag("--pace", m_bPace,
               "hold requests and answers for their time on the wire at --baud (ISO 1745 7E1, Modbus 8E1 "
               "with its 3.5-character silences)");
  app.add_option("--turnaround", m_turnaround, "paced: milliseconds from a request's end to its answer (5)")
      ->check(CLI::Range(0, 10000));
  app.add_flag("--log", m_bLog, "each request and answer on standard error");
  app.add_option("--fault", m_fault, "KIND@K[xN]: no-answer, nak, bad-bcc, exception[:code], stale, drop, nul");
}

bool CSimOptionSet::Apply(CSimDevice& device, CServeOptions& options, std::string& error) const {
  // The fault is parsed first, so a bad --fault returns before the options or the device are
  // touched, with ParseFault's message in error.
  if (m_fault && !ParseFault(*m_fault, options.fault, error)) return false;
  if (m_address) {
    options.address = *m_address;
    // A given address makes the device answer only that address, whatever anyAddress the caller
    // had set.
    options.anyAddress = false;
  }
  // A device set to a speed hears only a master at that speed; the built-in
  // device without one answers whatever speed the user chose.
  if (m_baud) {
    options.baud = *m_baud;
    options.matchLine = true;
  }
  // Flags can only switch pacing and logging on; an absent flag leaves the caller's value.
  if (m_bPace) options.pace = true;
  if (m_turnaround) options.turnaroundMs = *m_turnaround;
  if (m_bLog) options.log = true;

  // Read, override the given fields, write back: fields not given keep the device's current
  // values.
  CSimIdentity identity = device.Identity();
  if (m_opVersion) identity.rawOpVersion = *m_opVersion;
  if (m_swNumber) identity.swNumber = *m_swNumber;
  if (m_swVersion) identity.swVersion = *m_swVersion;
  if (m_hwVariant) identity.hwVariant = *m_hwVariant;
  if (m_hwNumber) identity.hwNumber = *m_hwNumber;
  if (m_ident21) identity.ident21 = *m_ident21;
  if (m_ident23) identity.ident23 = *m_ident23;
  if (m_ident27) identity.ident27 = *m_ident27;
  device.SetIdentity(identity);

  CSimPassword password = device.Password();
  if (m_password) {
    // This failure comes after the line options and the identity were already applied; exactly 16
    // characters is accepted.
    if (m_password->size() > 16) {
      error = "--password: at most 16 characters";
      return false;
    }
    password.password = *m_password;
    // An empty --password clears protection (state 0) and any other sets state 2;
    // --password-state, applied next, overrides either.
    password.state = m_password->empty() ? 0 : 2;
  }
  if (m_passwordState) password.state = *m_passwordState;
  if (m_passwordMode) password.mode = *m_passwordMode;
  if (m_attempts) password.attemptsAllowed = *m_attempts;
  device.SetPassword(password);

  // Blocks are generated last, after identity and password are set.
  if (m_blocks) device.GenerateBlocks(*m_blocks);
  return true;
}

bool CSimOptionSet::ApplyForAddress(CSimDevice& device, CServeOptions& options, int address,
                                    const std::string& password, std::string& error) const {
  if (!Apply(device, options, error)) return false;
  CSimIdentity identity = device.Identity();
  // With --hw-number 1000 and address 7 the device reports 1007 and ident23 7; without --hw-number
  // the device's own number moves by 7.
  identity.hwNumber += address;
  identity.ident23 = address;
  device.SetIdentity(identity);
  // An empty per-device password keeps whatever Apply set from --password.
  if (!password.empty()) {
    CSimPassword state = device.Password();
    state.password = password;
    state.state = 2;
    device.SetPassword(state);
  }
  // Address 23 gives 13 blocks and address 7 gives 17; a given --blocks was already generated in
  // Apply and is not replaced.
  if (!m_blocks) device.GenerateBlocks(10 + address % 10);
  return true;
}

bool ParseDeviceList(const std::string& text, bool modbus, std::vector<CLineDevice>& devices,
                     std::string& error) {
  const int lowest = modbus ? 1 : 0;
  std::vector<CLineDevice> parsed;
  size_t begin = 0;
  while (true) {
    // find gives npos for the last item, clamped to the text's size so the item runs to the end;
    // an empty text gives one empty item, which fails as no address.
    const size_t end = std::min(text.find(',', begin), text.size());
    const std::string_view item = std::string_view(text).substr(begin, end - begin);
    const size_t colon = item.find(':');
    CLineDevice device;
    // Everything after the first colon is the password, later colons included.
    if (colon != std::string_view::npos) device.password = std::string(item.substr(colon + 1));
    if (!ParseNumber(item.substr(0, colon), device.address) || device.address < lowest ||
        device.address > 99) {
      error = "--devices " + text + ": \"" + std::string(item) + "\" is no address " +
              std::to_string(lowest) + "..99" + (modbus ? " (Modbus: 0 is the broadcast)" : "");
      return false;
    }
    // A colon with nothing after it, as in "7:", is rejected rather than read as no password.
    if (colon != std::string_view::npos && (device.password.empty() || device.password.size() > 16)) {
      error = "--devices " + text + ": a password after ':' has 1 to 16 characters";
      return false;
    }
    // Duplicates are found by a linear scan of the items parsed so far.
    for (const CLineDevice& other : parsed)
      if (other.address == device.address) {
        error = "--devices " + text + ": address " + std::to_string(device.address) + " twice";
        return false;
      }
    parsed.push_back(device);
    // A trailing comma, as in "3,", leads to one more empty item, which fails as no address.
    if (end == text.size()) break;
    begin = end + 1;
  }
  // devices is replaced only when every item parsed.
  devices = std::move(parsed);
  error.clear();
  return true;
}

bool ParseFault(const std::string& text, CFault& fault, std::string& error) {
  // error is filled first so that every early false return already carries it; it is cleared only
  // on success.
  error = "--fault " + text +
          ": expected KIND@K[xN] with KIND no-answer, nak, bad-bcc, exception[:code], stale, drop, nul";
  // Split at the first '@': the kind before it, the request position and count after it.
  size_t at = text.find('@');
  if (at == std::string::npos) return false;
  std::string kind = text.substr(0, at);
  std::string where = text.substr(at + 1);
  CFault parsed;
  if (kind == "no-answer") {
    parsed.kind = FaultKind::NoAnswer;
  } else if (kind == "nak") {
    parsed.kind = FaultKind::Nak;
  } else if (kind == "bad-bcc") {
    parsed.kind = FaultKind::BadBcc;
  } else if (kind == "stale") {
    parsed.kind = FaultKind::Stale;
  } else if (kind == "drop") {
    parsed.kind = FaultKind::DropWrite;
  } else if (kind == "nul") {
    parsed.kind = FaultKind::NulByte;
  } else if (kind.rfind("exception", 0) == 0) {
    parsed.kind = FaultKind::ModbusException;
    if (kind.size() > 9) {
      if (kind[9] != ':' || !ParseNumber(std::string_view(kind).substr(10), parsed.exceptionCode) ||
          parsed.exceptionCode < 1 || parsed.exceptionCode > 255)
        return false;
    }
  } else {
    return false;
  }
  // "nak@5x3" gives atRequest 5 and count 3; "nak@5" keeps count 1, while "nak@0" and "nak@5x0"
  // fail.
  size_t x = where.find('x');
  if (!ParseNumber(std::string_view(where).substr(0, x), parsed.atRequest) || parsed.atRequest < 1)
    return false;
  if (x != std::string::npos &&
      (!ParseNumber(std::string_view(where).substr(x + 1), parsed.count) || parsed.count < 1))
    return false;
  // fault is written only on success, so a failed parse leaves the caller's fault as it was.
  fault = parsed;
  error.clear();
  return true;
}

bool ConfigureFromArgs(CSimDevice& device, CServeOptions& options,
                       const std::vector<std::string>& args, std::string& error) {
  CLI::App app{"simulated MU50 device"};
  CSimOptionSet set;
  set.AddTo(app);
  // CLI11's vector overload consumes arguments from the back, so they are handed over reversed to
  // keep their given order.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // Any parse error, a help request included, returns its message with nothing applied.
    error = e.what();
    return false;
  }
  return set.Apply(device, options, error);
}

}  // namespace mu50
