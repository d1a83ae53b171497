#pragma once
// The version text of a program file, shown in the about box: "3.0 SR1",
// "3.0.100 Beta", or "3.0 " + the service-release label of the ".dat" file
// beside the program.

#include <cstdint>
#include <string>

namespace qt40 {

// major, minor, third, fourth. A fourth number of 0 always gives the "Beta"
// form; otherwise the label, or "SR<fourth>" when the label is empty.
std::string FormatFileVersionText(const uint16_t fileVersion[4], const std::string& label);

// The path with the file name's extension replaced by ".dat" (appended when
// the name has none).
std::string ServiceReleaseFilePath(const std::string& programFilePath);

// "ServiceRelease" of section "Version" of that file, at most 255 characters;
// empty when the file or the key is missing.
std::string ReadServiceReleaseLabel(const std::string& programFilePath);

// The version text of the file; empty when it carries no version block.
std::string GetFileVersionText(const std::string& programFilePath);

}  // namespace qt40
