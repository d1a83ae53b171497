#include "document/ChannelHost.h"

#include <cstdlib>

#include <wx/app.h>
#include <wx/log.h>

CChannelHost& TheChannelHost() {
  auto* host = dynamic_cast<CChannelHost*>(wxTheApp);
  // A document without an application that owns a channel cannot exist.
  if (!host) {
    wxLogFatalError("The application owns no channel.");
    std::abort();
  }
  return *host;
}
