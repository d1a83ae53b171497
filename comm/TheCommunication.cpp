#include "comm/Communication.h"

// The channel is built before every other global of the program (the language
// object and the application use it) and so is torn down after them.
[[gnu::init_priority(101)]] CCommunication theCommunication;
