#pragma once
// Device texts are 8-bit (Latin-1) and come from files and devices: they are
// never written raw to a terminal or into JSON (fleet/JsonDocument.h).

#include <cstddef>
#include <cstdint>
#include <string>

namespace qt40::fleet {

// For a terminal: printable characters as UTF-8, control characters (C0, DEL,
// C1) as \xNN and the backslash doubled, so a text cannot steer the terminal.
std::string EscapeDeviceText(const std::string& latin1);

// Each byte as the character of that code, in UTF-8.
std::string Latin1ToUtf8(const std::string& latin1);

bool IsValidUtf8(const std::string& text);

// One frame of the trace: printable characters as they are, every other
// byte as <XX> (hex). The engineering password of a login or of a password
// setting ("B2,0,81=0,0,1,..." and "B2,0,80=0,0,1,...") shows as '*': a trace
// is pasted into mails and tickets.
std::string FormatFrameBytes(const uint8_t* bytes, size_t count);

}  // namespace qt40::fleet
