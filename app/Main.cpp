// The desktop program's entry: wx creates the application object after the
// global objects (the channel, then the language object) exist.
#include "app/QT40App.h"

wxIMPLEMENT_APP(CQT40App);
