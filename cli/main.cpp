/*
 * Hands the command line to RunCli and exits with its result.
 */
#include "cli/CliApp.h"

int main(int argc, char** argv) { return qt40::cli::RunCli(argc, argv); }
