/*
 * Models one device as answers to command texts. Execute records each command in a bounded history
 * and parses its address into a normalised key. It passes reads to State::Read and writes to
 * State::Write, under the same mutex that every configuration method takes. The engineering is a
 * map from key to value text. slotType caches the first value of each "B4,slot,0" record. Writing
 * 1 to "21,0,0" opens a transfer whose writes collect in pending; writing 0 swaps pending in as
 * the whole engineering.
 */
#include "sim/SimDevice.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>
#include <map>
#include <string_view>

namespace mu50 {
namespace {

constexpr int kHighestSlot = 1950;
constexpr int kNoLimit = 0;  // attempts allowed 0: wrong passwords never block

// The function types a generated engineering cycles through.
constexpr std::array<int, 7> kGeneratedTypes = {1, 17, 24, 90, 91, 93, 104};

// Accepts the whole text or nothing. A leading '+' is skipped only in base 10, and empty text,
// trailing characters or an out-of-range value give nullopt. For example "081" gives 81 and "8a"
// gives nullopt.
std::optional<long> ParseInt(std::string_view text, int base = 10) {
  long value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (base == 10 && first != last && *first == '+') ++first;
  auto [end, error] = std::from_chars(first, last, value, base);
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}

std::string ToText(long value) {
  char buffer[24];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)error;
  return std::string(buffer, end);
}

std::string ToHexCode(long value) {
  char buffer[24];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
  (void)error;
  std::string code(buffer, end);
  std::transform(code.begin(), code.end(), code.begin(),
                 [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; });
  return code;
}

// Strips only trailing blanks and line ends, so a password padded to 16 characters matches its
// unpadded form.
std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n'))
    text.pop_back();
  return text;
}

// A parsed address "CODE,BLOCK,INDEX": the code is hexadecimal, the others
// decimal; the key spells them by value, so "B2,0,081" and "b2,0,81" meet.
struct CAddress {
  long code = 0;
  long block = 0;
  long index = 0;
  std::string key;
  bool IsBlockText() const { return code >= 0xB1 && code <= 0xB4; }
  bool Is(long c, long b, long i) const { return code == c && block == b && index == i; }
};

// Needs two commas, and everything after the second is the index. So "B2,0,81,5" fails, while
// "b2,0,081" gives code 0xB2, block 0, index 81 and key "B2,0,81". Only a negative code is
// refused.
std::optional<CAddress> ParseAddress(std::string_view text) {
  size_t first = text.find(',');
  if (first == std::string_view::npos) return std::nullopt;
  size_t second = text.find(',', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  auto code = ParseInt(text.substr(0, first), 16);
  auto block = ParseInt(text.substr(first + 1, second - first - 1));
  auto index = ParseInt(text.substr(second + 1));
  if (!code || !block || !index || *code < 0) return std::nullopt;
  CAddress address{*code, *block, *index, {}};
  address.key = ToHexCode(*code) + "," + ToText(*block) + "," + ToText(*index);
  return address;
}

// The first value of a list "a,b,c" as an integer, 0 when there is none.
long FirstValue(std::string_view values) {
  size_t comma = values.find(',');
  return ParseInt(values.substr(0, comma)).value_or(0);
}

}  // namespace

struct CSimDevice::State {
  CSimIdentity identity;
  CSimPassword password;
  int failedLogins = 0;
  // Indexed by slot 1..kHighestSlot, with index 0 unused. A 0 entry is an empty slot, otherwise it
  // holds the block's type.
  std::vector<int> slotType = std::vector<int>(kHighestSlot + 1, 0);
  std::map<std::string, std::string> values;   // the engineering: address key -> values
  bool transferOpen = false;
  std::map<std::string, std::string> pending;  // what the open transfer has written
  // The slot types of the engineering the open transfer writes: its block
  // records come first, and its values address the blocks by this layout.
  std::vector<int> pendingSlotType = std::vector<int>(kHighestSlot + 1, 0);
  std::deque<std::string> requests;  // the last kRequestHistory commands

  // A positive raw value is the version itself, and 0 counts as 1. A negative raw value v becomes
  // 30 - v, so the default -1 gives 31. Software number 7384 then adds 20.
  int NormalisedOpVersion() const {
    int v = identity.rawOpVersion;
    int version = v > 0 ? v : (v == 0 ? 1 : 30 - v);
    if (identity.swNumber == 7384) version += 20;
    return version;
  }

  // Rebuilt from scratch whenever values is replaced. A record outside 1..kHighestSlot is ignored,
  // and a first field that is not a number leaves the slot empty.
  void RebuildSlotTypes() {
    std::fill(slotType.begin(), slotType.end(), 0);
    for (const auto& [key, value] : values) {
      auto address = ParseAddress(key);
      if (address && address->code == 0xB4 && address->index == 0 && address->block >= 1 &&
          address->block <= kHighestSlot)
        slotType[static_cast<size_t>(address->block)] = static_cast<int>(FirstValue(value));
    }
  }

  int NextOccupiedSlot(long after) const {
    for (long slot = std::max<long>(after + 1, 1); slot <= kHighestSlot; ++slot)
      if (slotType[static_cast<size_t>(slot)] != 0) return static_cast<int>(slot);
    return 0;
  }

  // An occupied slot answers with its stored B4 record when there is one; otherwise the record is
  // built here. Example at version 31, with slots 3 and 7 occupied and nothing stored: slot 4
  // gives "0,0,0,0,0,0,7", and slot 7 gives its type then ",0,0,0,0,0,0".
  std::string SlotRecord(long slot) const {
    bool inRange = slot >= 1 && slot <= kHighestSlot;
    int type = inRange ? slotType[static_cast<size_t>(slot)] : 0;
    if (type != 0) {
      auto stored = values.find(ParseAddress("B4," + ToText(slot) + ",0")->key);
      if (stored != values.end()) return stored->second;
    }
    // Devices from operating version 5 on tell where the next block sits, so
    // that a scan can skip empty ranges.
    int next = NormalisedOpVersion() >= 5 ? NextOccupiedSlot(slot) : 0;
    return ToText(type) + ",0,0,0,0,0," + ToText(next);
  }

  // Does nothing in state 0 or in state 3 and above. A match gives state 1 and resets the count. A
  // miss gives state 2, or 3 once the count reaches a nonzero attemptsAllowed. With 3 allowed,
  // three misses give states 2, 2, 3. With fewer than three commas, an empty password is compared.
  void Login(std::string_view values) {
    // "0,0,1,<password padded to 16>": the password follows the third comma.
    size_t at = 0;
    for (int commas = 0; commas < 3 && at != std::string_view::npos; ++commas) {
      at = values.find(',', at);
      if (at != std::string_view::npos) ++at;
    }
    std::string given = at == std::string_view::npos ? std::string() : std::string(values.substr(at));
    if (password.state == 0 || password.state >= 3) return;  // nothing to unlock / blocked
    if (TrimRight(given) == TrimRight(password.password)) {
      password.state = 1;
      failedLogins = 0;
      return;
    }
    ++failedLogins;
    bool usedUp = password.attemptsAllowed != kNoLimit && failedLogins >= password.attemptsAllowed;
    password.state = usedUp ? 3 : 2;
  }

  // Codes B1..B4 echo the full address with a record, which is "0,0,0" when nothing is stored.
  // Other codes echo only the code as sent, with one value; unknown addresses read as "0". The
  // identity, password and transfer addresses are read from State fields, not from values.
  Reply Read(const std::string& address, const CAddress& parsed) const {
    Reply reply{ReplyKind::Text, {}};
    if (parsed.IsBlockText()) {
      std::string record;
      if (parsed.code == 0xB4 && parsed.index == 0) {
        record = SlotRecord(parsed.block);
      } else {
        auto stored = values.find(parsed.key);
        record = stored != values.end() ? stored->second : "0,0,0";
      }
      reply.text = address + "=" + record;
      return reply;
    }
    std::string code = address.substr(0, address.find(','));
    std::string value = "0";
    if (parsed.block == 0 && parsed.index == 1 && parsed.code >= 0x21 && parsed.code <= 0x28) {
      const int identityValues[] = {identity.ident21,  identity.hwVariant,    identity.ident23,
                                    identity.swNumber, identity.swVersion,    identity.rawOpVersion,
                                    identity.ident27,  identity.hwNumber};
      value = ToText(identityValues[parsed.code - 0x21]);
    } else if (parsed.Is(0x21, 0, 4)) {
      value = ToText(password.mode);
    } else if (parsed.Is(0x22, 0, 4)) {
      value = ToText(password.attemptsAllowed);
    } else if (parsed.Is(0x23, 0, 4)) {
      value = ToText(password.state);
    } else if (parsed.Is(0x21, 0, 0)) {
      value = transferOpen ? "1" : "0";
    } else if (auto stored = values.find(parsed.key); stored != values.end()) {
      value = stored->second;
    }
    reply.text = code + "=" + value;
    return reply;
  }

  // The identity, password, transfer and login addresses each return before the generic store, so
  // they never land in values or pending.
  Reply Write(const CAddress& parsed, const std::string& written) {
    const Reply ack{ReplyKind::Ack, {}};
    const Reply nak{ReplyKind::Nak, {}};
    if (parsed.block == 0 && parsed.index == 1 && parsed.code >= 0x21 && parsed.code <= 0x28)
      return nak;  // the identity is read-only
    if (parsed.Is(0x21, 0, 4) || parsed.Is(0x22, 0, 4) || parsed.Is(0x23, 0, 4)) {
      auto number = ParseInt(written);
      if (!number) return nak;
      if (parsed.code == 0x21) {
        password.mode = static_cast<int>(*number);
      } else if (parsed.code == 0x22) {
        password.attemptsAllowed = static_cast<int>(*number);
      } else {
        // Only "protect again" is a write; a blocked device stays blocked.
        if (*number != 2) return nak;
        if (password.state < 3) password.state = 2;
      }
      return ack;
    }
    if (parsed.Is(0x21, 0, 0)) {
      auto number = ParseInt(written);
      if (!number) return nak;
      // Writing 1 during an open transfer starts it over and discards what was written. A 0 with
      // no transfer open, or any other number, is acknowledged without effect.
      if (*number == 1) {
        transferOpen = true;
        pending.clear();
        std::fill(pendingSlotType.begin(), pendingSlotType.end(), 0);
      } else if (*number == 0 && transferOpen) {
        // The written engineering replaces the old one as a whole.
        transferOpen = false;
        // slotType is rebuilt from the committed records rather than copied from pendingSlotType.
        values = std::move(pending);
        pending.clear();
        RebuildSlotTypes();
      }
      return ack;
    }
    if (parsed.Is(0x24, 0, 0) || parsed.Is(0x25, 0, 0)) return ack;
    if (parsed.Is(0xB2, 0, 81)) {
      Login(written);
      return ack;
    }
    if (parsed.Is(0xB2, 0, 80)) {
      size_t at = 0;
      for (int commas = 0; commas < 3 && at != std::string::npos; ++commas) {
        at = written.find(',', at);
        if (at != std::string::npos) ++at;
      }
      password.password = at == std::string::npos ? std::string() : TrimRight(written.substr(at));
      failedLogins = 0;
      return ack;
    }
    // While a transfer is open, reads still see the old engineering until the commit.
    if (transferOpen) {
      pending[parsed.key] = written;
      if (parsed.code == 0xB4 && parsed.index == 0 && parsed.block >= 1 && parsed.block <= kHighestSlot)
        pendingSlotType[static_cast<size_t>(parsed.block)] = static_cast<int>(FirstValue(written));
    } else {
      values[parsed.key] = written;
      if (parsed.code == 0xB4 && parsed.index == 0 && parsed.block >= 1 && parsed.block <= kHighestSlot)
        slotType[static_cast<size_t>(parsed.block)] = static_cast<int>(FirstValue(written));
    }
    return ack;
  }
};

CSimDevice::CSimDevice() : m_state(std::make_shared<State>()) {}

CSimDevice::Reply CSimDevice::Execute(const std::string& command) {
  std::lock_guard lock(m_mutex);
  State& state = *m_state;
  state.requests.push_back(command);
  // A device that serves for days keeps only the recent past.
  if (state.requests.size() > kRequestHistory) state.requests.pop_front();
  size_t equals = command.find('=');
  std::string address = command.substr(0, equals);
  auto parsed = ParseAddress(address);
  // An unparseable address gets Nak, but it has already been counted in the history.
  if (!parsed) return Reply{ReplyKind::Nak, {}};
  // Everything after the first '=' is the written value, even if it contains more '='.
  if (equals == std::string::npos) return state.Read(address, *parsed);
  return state.Write(*parsed, command.substr(equals + 1));
}

void CSimDevice::SetIdentity(const CSimIdentity& identity) {
  std::lock_guard lock(m_mutex);
  m_state->identity = identity;
}

CSimIdentity CSimDevice::Identity() const {
  std::lock_guard lock(m_mutex);
  return m_state->identity;
}

void CSimDevice::SetPassword(const CSimPassword& password) {
  std::lock_guard lock(m_mutex);
  m_state->password = password;
  // Trimmed the same way Login trims, so padding on either side does not matter.
  m_state->password.password = TrimRight(password.password);
  m_state->failedLogins = 0;
}

CSimPassword CSimDevice::Password() const {
  std::lock_guard lock(m_mutex);
  return m_state->password;
}

// Count is clamped to 0..kHighestSlot, and slot s gets type kGeneratedTypes[(s-1) mod 7], so slots
// 1..8 get 1, 17, 24, 90, 91, 93, 104, 1. Each slot gets B2 records 85, 80 and 0..depth, where
// depth is 6 for type 91, 1 for types 90 and 93, and 0 otherwise. Slots from 2 on also get a B3
// record. No B4 records are stored, so SlotRecord builds each slot's record.
void CSimDevice::GenerateBlocks(int count) {
  std::lock_guard lock(m_mutex);
  State& state = *m_state;
  state.values.clear();
  std::fill(state.slotType.begin(), state.slotType.end(), 0);
  count = std::clamp(count, 0, kHighestSlot);
  auto put = [&state](const std::string& address, const std::string& values) {
    state.values[ParseAddress(address)->key] = values;
  };
  for (int slot = 1; slot <= count; ++slot) {
    int type = kGeneratedTypes[static_cast<size_t>(slot - 1) % kGeneratedTypes.size()];
    state.slotType[static_cast<size_t>(slot)] = type;
    std::string n = ToText(slot);
    std::string t = ToText(type);
    put("B2," + n + ",85", "85," + n + "," + t + ",0");
    if (slot >= 2) put("B3," + n + ",0", "3," + n + ",1,0");
    int depth = type == 91 ? 6 : (type == 90 || type == 93 ? 1 : 0);
    for (int i = 0; i <= depth; ++i) put("B2," + n + "," + ToText(i), ToText(i) + "," + n + "," + ToText(i + 1));
    put("B2," + n + ",80", "80," + n + ",1,0");
    if (type == 90 || type == 91 || type == 93) {
      put("31," + n + ",1", ToText(slot) + ".500");
      put("23," + n + ",0", ToText(type - 88) + ".000");
    }
  }
  put("B2,0,85", "85,0,1,1");
  const char* system[] = {"1", "3", "0", "1", "0", "5", "0"};
  for (int code = 72; code <= 78; ++code) put(ToText(code) + ",0,35", system[code - 72]);
}

// Erasing the stored B4 record makes SlotRecord build the record from the new type. The slot's
// other records stay as they were.
void CSimDevice::SetBlock(int slot, int type) {
  if (slot < 1 || slot > kHighestSlot) return;
  std::lock_guard lock(m_mutex);
  m_state->slotType[static_cast<size_t>(slot)] = type;
  m_state->values.erase(ParseAddress("B4," + ToText(slot) + ",0")->key);
}

// Texts without '=' or with an unparseable address are skipped, and a later text for the same key
// wins. An open transfer and its pending writes are left as they are.
void CSimDevice::LoadTexts(const std::vector<std::string>& texts) {
  std::lock_guard lock(m_mutex);
  State& state = *m_state;
  state.values.clear();
  for (const std::string& text : texts) {
    size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    auto parsed = ParseAddress(std::string_view(text).substr(0, equals));
    if (parsed) state.values[parsed->key] = text.substr(equals + 1);
  }
  state.RebuildSlotTypes();
}

int CSimDevice::OpVersion() const {
  std::lock_guard lock(m_mutex);
  return m_state->NormalisedOpVersion();
}

// Counts only slots of type 90, 91 or 93, in slot order. For example, types 90 at slot 4, 93 at
// slot 6 and 91 at slot 9 map indexes 0, 1, 2 to those slots, and index 3 gives nullopt.
std::optional<int> CSimDevice::SlotOfBlockIndex(int blockIndex, bool writing) const {
  std::lock_guard lock(m_mutex);
  if (blockIndex < 0) return std::nullopt;
  const std::vector<int>& slotType =
      writing && m_state->transferOpen ? m_state->pendingSlotType : m_state->slotType;
  int seen = 0;
  for (int slot = 1; slot <= kHighestSlot; ++slot) {
    int type = slotType[static_cast<size_t>(slot)];
    if (type == 90 || type == 91 || type == 93) {
      if (seen == blockIndex) return slot;
      ++seen;
    }
  }
  return std::nullopt;
}

std::vector<std::string> CSimDevice::Requests() const {
  std::lock_guard lock(m_mutex);
  return {m_state->requests.begin(), m_state->requests.end()};
}

void CSimDevice::ClearRequests() {
  std::lock_guard lock(m_mutex);
  m_state->requests.clear();
}

}  // namespace mu50
