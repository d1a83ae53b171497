#pragma once
// The differences between two engineerings: identity, password data and the
// seven lists, text by text. A text is matched with its counterpart by its
// address (the part before "="), so one inserted block does not make every
// later text differ.

#include <ostream>

class CMU50Project;

namespace qt40::cli {

struct CDiffOptions {
  bool bRevealPassword = false;  // show the two passwords when they differ
};

// Writes the differences ("- " only in a, "+ " only in b); true when there are any.
bool WriteProjectDiff(std::ostream& out, const CMU50Project& a, const CMU50Project& b,
                      const CDiffOptions& options = {});

}  // namespace qt40::cli
