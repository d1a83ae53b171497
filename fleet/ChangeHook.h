#pragma once
// The command run for each device whose engineering is new or changed. It
// runs without a shell: its words are split and quoted as a shell would, but
// no command is substituted; one that wants a shell names it: sh -c '...'.

#include <map>
#include <string>

namespace qt40::fleet {

// Runs command with the variables added to the environment and waits for
// it. False with the reason when it cannot be started or does not exit 0.
bool RunChangeHook(const std::string& command, const std::map<std::string, std::string>& variables,
                   std::string& error);

}  // namespace qt40::fleet
