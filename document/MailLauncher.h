#pragma once
// Hands one file to the desktop's "send this file" interface
// (xdg-email --attach <file>) and waits until the tool returns.

#include <string>

#include "resources/QT40Ids.h"

// 0, IDS_MAIL_LOAD_FAILED when the tool (or the mail program it needs) cannot
// be found (no mail tool on this desktop), or IDS_MAIL_SEND_FAILED for any
// other failure.
unsigned LaunchMailTool(const std::string& attachment);
