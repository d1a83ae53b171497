#pragma once
// Hands one file to the desktop's "send this file" interface
// (xdg-email --attach <file>) and waits until the tool returns.

#include <string>

inline constexpr unsigned kIdsMailNotLoadable = 61840;  // no mail tool on this desktop
inline constexpr unsigned kIdsMailSendFailed = 61842;   // the mail tool reported a failure

// 0, kIdsMailNotLoadable when the tool (or the mail program it needs) cannot
// be found, or kIdsMailSendFailed for any other failure.
unsigned LaunchMailTool(const std::string& attachment);
