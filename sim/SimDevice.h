#pragma once
// The model of one MU50 device, protocol aside. The ISO 1745 server and the
// Modbus server both turn what they receive into a command text and hand it
// to Execute; so one model answers both protocols the same way.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mu50 {

struct CSimIdentity {
  int ident21 = 121;        // "21,0,1"
  int hwVariant = 107;      // "22,0,1"
  int ident23 = 0;          // "23,0,1"
  int swNumber = 1234;      // "24,0,1"
  int swVersion = 7;        // "25,0,1"
  int rawOpVersion = -1;    // "26,0,1" as the device reports it (-1 means version 31)
  int ident27 = 0;          // "27,0,1"
  int hwNumber = 1203;      // "28,0,1"
};

struct CSimPassword {
  int mode = 0;             // "21,0,4"
  int attemptsAllowed = 3;  // "22,0,4"
  int state = 0;            // "23,0,4": 0 none, 1 accepted, 2 protected, other: blocked
  std::string password;     // up to 16 characters
};

class CSimDevice {
public:
  enum class ReplyKind { Text, Ack, Nak, Silent };
  struct Reply {
    ReplyKind kind = ReplyKind::Silent;
    std::string text;  // the answer text for ReplyKind::Text
  };

  CSimDevice();

  // command: what follows "MU" and the two address digits, e.g. "21,0,1",
  // "B4,5,0", "21,0,0=1". Numbers in the address part are compared by value
  // ("B2,0,081" addresses the same value as "B2,0,81").
  Reply Execute(const std::string& command);

  // Configuration; safe to call while a server thread serves the device.
  void SetIdentity(const CSimIdentity& identity);
  CSimIdentity Identity() const;
  void SetPassword(const CSimPassword& password);
  CSimPassword Password() const;
  // A generated engineering: count blocks in slots 1.., types cycling through
  // a fixed set that includes 90, 91 and 93.
  void GenerateBlocks(int count);
  // Puts a function block of a type into a slot (type 0 empties it).
  void SetBlock(int slot, int type);
  // Replaces the engineering by stored answer texts, as a download writes them.
  void LoadTexts(const std::vector<std::string>& texts);
  // Operating version after the device's own normalisation rules.
  int OpVersion() const;
  // The slot of the b-th (0-based) block of type 90, 91 or 93, in slot order:
  // the block index the Modbus register layout counts. A write during an open
  // transfer counts in the engineering that transfer is writing.
  std::optional<int> SlotOfBlockIndex(int blockIndex, bool writing = false) const;

  // The commands received since the last ClearRequests, in order: the last
  // kRequestHistory of them (a long upload sends a few thousand).
  static constexpr size_t kRequestHistory = 20000;
  std::vector<std::string> Requests() const;
  void ClearRequests();

private:
  struct State;
  mutable std::mutex m_mutex;
  std::shared_ptr<State> m_state;
};

}  // namespace mu50
