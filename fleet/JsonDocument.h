#pragma once
// The JSON documents qt40 prints for scripts. Every document is an object
// whose "format" names the layout (doc/json.md), so a script can tell a
// layout it does not know. Keys keep the order they were added in.

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

namespace qt40::fleet {

using CJson = nlohmann::ordered_json;

// Raised only when a field is renamed or retyped, never for a new field.
inline constexpr const char* kJsonFormat = "qt40/1";

// An object that carries the format tag as its first field.
CJson NewJsonDocument();

// A device text (8-bit, Latin-1) as a JSON string: each byte is the
// character of that code, so no text can be invalid.
CJson JsonDeviceText(const std::string& latin1);
// A program text or a file name (UTF-8); one that is not valid UTF-8 is
// taken as Latin-1.
CJson JsonUtf8Text(const std::string& utf8);

// Writes the document indented, in plain ASCII (everything else escaped as
// \uXXXX), and a final newline. False when it could not be written (the
// stream's state says so too); never throws.
bool WriteJsonDocument(std::ostream& out, const CJson& document);

}  // namespace qt40::fleet
