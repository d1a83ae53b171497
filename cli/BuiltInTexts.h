#pragma once
// The English texts of every message qt40 prints, for a run without the
// language module (or with one that lacks a text): a script always gets a
// message, never an empty line or a bare number.

namespace qt40::cli {

// The text of a string id qt40 shows; nullptr for any other id.
const char* BuiltInText(unsigned id);

}  // namespace qt40::cli
