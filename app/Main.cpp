// The desktop program's entry: wx creates the application object after the
// global objects (the channel, then the language object) exist. --version
// and --help are answered first, so they work without a display.
#include <iostream>

#include "app/ProgramOptions.h"
#include "app/QT40App.h"

wxIMPLEMENT_APP_NO_MAIN(CQT40App);

int main(int argc, char** argv) {
  if (int status = qt40::AnswerProgramOptions(argc, argv, std::cout, std::cerr);
      status != qt40::kProgramContinues)
    return status;
  return wxEntry(argc, argv);
}
