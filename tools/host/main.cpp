// corvane-host: the plug-in driven from the command line as a DAW drives it (commands.h).

#include "tools/host/commands.h"

int main(int argc, char** argv) { return host::runCorvaneHost(argc, argv); }
