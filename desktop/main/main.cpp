/*
 * Hands the command line to RunTallybox, whose result becomes the exit status.
 */
#include "desktop/main/start_up.h"

int main(int argc, char** argv) { return RunTallybox(argc, argv); }
