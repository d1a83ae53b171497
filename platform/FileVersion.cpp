/*
 * Builds the about-box version text of a program file. GetFileVersionText reads the fixed version
 * numbers through CResourceModule and hands them to FormatFileVersionText, together with a label
 * from the ".dat" file beside the program. Any failure to read the module yields an empty text. A
 * failure to read the label yields an empty label, which falls back to the "SR" form.
 */
#include "platform/FileVersion.h"

#include <memory>
#include <optional>
#include <vector>

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "platform/ResourceModule.h"
#include "platform/SafeFile.h"

namespace qt40 {
namespace {

constexpr size_t kMaxLabelLength = 255;

std::string Number(unsigned value) { return std::to_string(value); }

}  // namespace

std::string FormatFileVersionText(const uint16_t fileVersion[4], const std::string& label) {
  // Example: {3, 0, 100, 0} gives "3.0.100 Beta", and the label is ignored in this form.
  if (fileVersion[3] == 0) {
    return Number(fileVersion[0]) + "." + Number(fileVersion[1]) + "." + Number(fileVersion[2]) +
           " Beta";
  }
  // Example: {3, 0, 0, 2} with an empty label gives "3.0 SR2"; the third number is never shown in
  // this form.
  std::string shown = label.empty() ? "SR" + Number(fileVersion[3]) : label;
  return Number(fileVersion[0]) + "." + Number(fileVersion[1]) + " " + shown;
}

std::string ServiceReleaseFilePath(const std::string& programFilePath) {
  size_t slash = programFilePath.rfind('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = programFilePath.rfind('.');
  // The dot must lie inside the file name. "/opt/a.b/prog" has its last dot in a folder, so it
  // becomes "/opt/a.b/prog.dat", while "/x/QT40.exe" becomes "/x/QT40.dat".
  if (dot != std::string::npos && dot > nameStart) return programFilePath.substr(0, dot) + ".dat";
  return programFilePath + ".dat";
}

std::string ReadServiceReleaseLabel(const std::string& programFilePath) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(ServiceReleaseFilePath(programFilePath), bytes) != FileCause::None) return {};
  // wxLogNull keeps wx log messages quiet while the file is parsed, and turning off variable
  // expansion keeps any "$" in the label literal.
  wxLogNull quiet;
  wxMemoryInputStream input(bytes.data(), bytes.size());
  wxFileConfig file(input, wxConvAuto());
  file.SetExpandEnvVars(false);
  wxString value;
  if (!file.Read("/Version/ServiceRelease", &value)) return {};
  std::string label(value.utf8_str());
  if (label.size() > kMaxLabelLength) {
    label.resize(kMaxLabelLength);
    // Never leave half a UTF-8 sequence at the end.
    size_t lead = label.size();
    // Steps back over at most three continuation bytes to the lead byte, then cuts the whole
    // sequence if it would run past the end. Example: a 3-byte character whose lead byte sits at
    // index 254 keeps only that byte after the resize; its length is 3 and 254 + 3 > 255, so the
    // label is cut to 254 bytes.
    while (lead > 0 && label.size() - lead < 4 &&
           (static_cast<unsigned char>(label[lead - 1]) & 0xC0) == 0x80) {
      --lead;
    }
    if (lead > 0) {
      unsigned char first = static_cast<unsigned char>(label[lead - 1]);
      size_t length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
      if (lead - 1 + length > label.size()) label.resize(lead - 1);
    }
  }
  return label;
}

std::string GetFileVersionText(const std::string& programFilePath) {
  std::unique_ptr<CResourceModule> module = CResourceModule::ReadFile(programFilePath);
  if (!module) return {};
  std::optional<CFixedFileInfo> info = module->VersionInfo();
  if (!info) return {};
  return FormatFileVersionText(info->fileVersion, ReadServiceReleaseLabel(programFilePath));
}

}  // namespace qt40
