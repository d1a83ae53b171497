#include "fleet/JsonDocument.h"

#include "fleet/TextEscape.h"

namespace qt40::fleet {

CJson NewJsonDocument() {
  CJson document = CJson::object();
  document["format"] = kJsonFormat;
  return document;
}

CJson JsonDeviceText(const std::string& latin1) { return Latin1ToUtf8(latin1); }

CJson JsonUtf8Text(const std::string& utf8) {
  return IsValidUtf8(utf8) ? utf8 : Latin1ToUtf8(utf8);
}

bool WriteJsonDocument(std::ostream& out, const CJson& document) {
  try {
    // Every string was made valid UTF-8 above; replace is the last guard so
    // that a text that slipped through cannot end the program.
    out << document.dump(2, ' ', true, CJson::error_handler_t::replace) << '\n';
  } catch (const std::exception&) {
    out.setstate(std::ios::failbit);  // told as a failed write of the output
    return false;
  }
  return static_cast<bool>(out);
}

}  // namespace qt40::fleet
