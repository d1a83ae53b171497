#pragma once
// Shared pieces of the document tests: the wx application started once per
// binary, the delivered resource module, a fresh recording front end for
// every test, and helpers that act on a modal dialog from inside its loop.

#include <functional>
#include <string>

#include <wx/window.h>

#include "tests/support/RecordingFrontEnd.h"
#include "tests/support/TempFolder.h"

namespace doctest {

using qt40test::CRecordingFrontEnd;
using qt40test::CTempFolder;

// The front end installed for the current test (installed by the fixture).
CRecordingFrontEnd& Script();

// Runs action once the next modal loop is running (the dialog then is the
// active modal window), e.g. before calling DoModal.
void WhenModal(std::function<void(wxWindow* dialog)> action);

// The modal dialog now shown, nullptr when none.
wxWindow* ModalDialog();

// User actions on a control of a window.
void Click(wxWindow* dialog, int id);
void Choose(wxWindow* dialog, int id, int index);
void Type(wxWindow* dialog, int id, const std::string& text);
void Tick(wxWindow* dialog, int id, bool ticked);

// Saves the window as a PNG under build/screenshots/<name>.png; a picture
// that cannot be made fails the test.
void SaveScreenshot(wxWindow* window, const std::string& name);

}  // namespace doctest
