/*
 * Passes the command line to program_entry, whose result becomes the exit status.
 */
#include "lib/app_lib.hpp"

int main(int argc, char** argv) { return app_lib::program_entry(argc, argv); }
