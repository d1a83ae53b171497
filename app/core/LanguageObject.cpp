#include "app/core/Language.h"

// In a file of its own, so that only programs that use the one language
// object construct it (and load the selection library).
CLanguage theLanguage;
