#pragma once
// Hands one file to the desktop's "send this file" interface
// (xdg-email --attach <file>). The tool may keep running as long as the mail
// program it starts, so nobody waits for it: a background thread reaps it
// and tells its outcome.

#include <functional>
#include <string>

#include "resources/QT40Ids.h"

// The outcome of the tool: 0, IDS_MAIL_LOAD_FAILED when the tool (or the mail
// program it needs) cannot be found (no mail tool on this desktop), or
// IDS_MAIL_SEND_FAILED for any other failure.
using MailToolEnded = std::function<void(unsigned outcome)>;

// Starts the tool and returns at once: 0 when it runs (onEnded is called
// later, on the reaping thread, with its outcome), otherwise the outcome of a
// tool that could not start (onEnded is not called).
unsigned StartMailTool(const std::string& attachment, MailToolEnded onEnded);

