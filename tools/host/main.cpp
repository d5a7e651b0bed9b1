// corvane-host: the plug-in driven from the command line as a DAW drives it (commands.h).

#include "tools/host/commands.h"
#include "tools/host/linkcatcher.h"

int main(int argc, char** argv) { return host::runCorvaneHost(argc, argv); }

// Exported (CMakeLists.txt): the plug-in library's execvp, which starts a browser for a link,
// comes here (linkcatcher.h).
extern "C" __attribute__((visibility("default"))) int execvp(const char* file, char* const argv[]) {
    return host::execInPlaceOfBrowser(file, argv);
}
