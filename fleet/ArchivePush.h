#pragma once
// Sharing the archive between stations: its branch pushed to a git remote.
// When another station pushed first, the remote's versions are fetched and
// this station's unpushed commits are replayed on top of them, file by file
// (each device has files of its own), then pushed again.

#include <string>

namespace qt40::fleet {

class CEngineeringArchive;

// Pushes the archive's branch to remote (a remote of the archive by name, or
// a URL or path). False with the reason when it cannot be pushed, also when
// both stations changed the same device since they last shared.
bool PushArchive(CEngineeringArchive& archive, const std::string& remote, std::string& error);

}  // namespace qt40::fleet
