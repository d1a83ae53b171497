#pragma once
// Starts the desktop program's application object inside the test process:
// a temporary settings folder, a temporary program folder holding the
// resource modules, the message boxes answered from a script.

#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "tests/support/Screenshot.h"

class CQT40App;
class CMainFrame;
class CQT40View;

namespace guitest {

// A fresh temporary folder (removed at process exit).
std::string MakeTempDir(const std::string& tag);

struct CStartOptions {
  // Letters of the modules placed beside the program ("g", "ge", ...): copies
  // of the built module.
  std::string moduleLetters = "g";
  std::vector<std::string> args;  // command-line arguments after the program
  // Settings file content written before start (empty: no file).
  std::string settingsIni;
};

// Starts the application (OnInit); fails the test when it does not start.
CQT40App& StartApp(const CStartOptions& options = {});
// Starts the application unless it runs.
CQT40App& EnsureApp();
// Closes the main window, runs the exit step. Safe when nothing runs.
void StopApp();
CMainFrame& Frame();
CQT40View* View();
// Path of the settings file of the current run.
std::string SettingsFilePath();
// Program folder of the current run.
std::string ProgramDir();

// Sends a command (a resource command id) as the menu or a key would.
void SendCommand(int id);
// Runs pending calls and idle handling a few times.
void PumpEvents();

// Arranges for the next modal dialog to be handed to action (which must end
// it) once it shows.
void OnNextModal(std::function<void(wxDialog&)> action);

using qt40test::SaveScreenshot;

}  // namespace guitest
