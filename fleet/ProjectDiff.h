#pragma once
// The differences between two engineerings: identity, password data and the
// seven lists, text by text. A text is matched with its counterpart by its
// address (the part before "="), so one inserted block does not make every
// later text differ.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fleet/JsonDocument.h"
#include "fleet/CoreNames.h"

namespace qt40::project {
class CMU50Project;
}

namespace qt40::fleet {

struct CNumberField;

struct CDiffOptions {
  bool bRevealPassword = false;  // show the two passwords when they differ
};

struct CNumberDifference {
  const CNumberField* field;
  int32_t a;
  int32_t b;
};

// A text only in a (no b), only in b (no a), or changed (both).
struct CTextDifference {
  std::string address;
  std::optional<std::string> a;
  std::optional<std::string> b;
};

// No texts: the same texts in another order (the device receives them in
// list order, so that counts).
struct CListDifference {
  const char* name;
  size_t countA;
  size_t countB;
  std::vector<CTextDifference> texts;
};

struct CProjectDifferences {
  std::vector<CNumberDifference> identity;
  bool bSamePasswordOnly = false;
  bool bPassword = false;
  bool bReserved = false;
  std::vector<CListDifference> lists;  // only the lists that differ

  bool Any() const { return !identity.empty() || bSamePasswordOnly || bPassword || bReserved || !lists.empty(); }
};

CProjectDifferences CompareProjects(const CMU50Project& a, const CMU50Project& b);

// Writes the differences ("- " only in a, "+ " only in b); true when there are any.
bool WriteProjectDiff(std::ostream& out, const CMU50Project& a, const CMU50Project& b,
                      const CDiffOptions& options = {});

// The differences as a document (doc/json.md, "diff"), the files by the names given.
CJson ProjectDiffJson(const std::string& fileA, const std::string& fileB, const CMU50Project& a,
                      const CMU50Project& b, const CDiffOptions& options = {});

}  // namespace qt40::fleet
