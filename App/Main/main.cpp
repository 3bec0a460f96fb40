/*
 * Passes the command line to quillsteadMain and returns its result as the process exit code.
 */
#include "App/Shell/Win32Application.h"

int main(int argc, char** argv) { return quillsteadMain(argc, argv); }
