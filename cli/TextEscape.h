#pragma once
// Device texts are 8-bit (Latin-1) and come from files and devices: they are
// never written raw to a terminal or into JSON.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qt40::cli {

// For a terminal: printable characters as UTF-8, control characters (C0, DEL,
// C1) as \xNN and the backslash doubled, so a text cannot steer the terminal.
std::string EscapeDeviceText(const std::string& latin1);

// A JSON string literal, quotes included, in plain ASCII: a device text maps
// every byte above 0x7F to \u00XX (Latin-1).
std::string JsonQuoteDeviceText(const std::string& latin1);
// A JSON string literal of a UTF-8 text (program texts, file names); a text
// that is not valid UTF-8 is taken as Latin-1.
std::string JsonQuoteUtf8(const std::string& utf8);

bool IsValidUtf8(const std::string& text);

// One frame of the trace: printable characters as they are, every other
// byte as <XX> (hex). The engineering password of a login or of a password
// setting ("B2,0,81=0,0,1,..." and "B2,0,80=0,0,1,...") shows as '*': a trace
// is pasted into mails and tickets.
std::string FormatFrameBytes(const uint8_t* bytes, size_t count);

}  // namespace qt40::cli
