#include "mivra/core/nogc.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "mivra/core/log.h"

namespace mivra {

namespace {

// Debian has no "open" that opens links; xdg-open hands them to the desktop's browser.
constexpr char kDefaultBrowser[] = "xdg-open";
constexpr int kExecFailed = 127;

std::atomic<BrowserLauncher> browserLauncher{launchDetached};

// Writes errno into the status pipe and ends the child without running exit handlers.
[[noreturn]] void failChild(int statusPipe) {
    int error = errno;
    ssize_t ignored = write(statusPipe, &error, sizeof error);
    (void)ignored;
    _exit(kExecFailed);
}

} // namespace

bool launchDetached(const char* program, const char* url) {
    // The browser writes nothing into this pipe: exec closes it. A failed exec writes errno.
    int statusPipe[2];
    if (pipe2(statusPipe, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child < 0) {
        close(statusPipe[0]);
        close(statusPipe[1]);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on: other threads' locks were copied as held.
        close(statusPipe[0]);
        pid_t browser = fork();
        if (browser < 0) failChild(statusPipe[1]);
        if (browser > 0) _exit(0); // the browser is adopted by init, which reaps it
        char* const argv[] = {const_cast<char*>(program), const_cast<char*>(url), nullptr};
        execvp(program, argv);
        failChild(statusPipe[1]);
    }
    close(statusPipe[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int childError = 0;
    ssize_t got;
    while ((got = read(statusPipe[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    close(statusPipe[0]);
    return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

BrowserLauncher setBrowserLauncher(BrowserLauncher launcher) {
    return browserLauncher.exchange(launcher != nullptr ? launcher : launchDetached);
}

void browseNoGC(std::string_view url) {
    std::string link(url);
    const char* fromEnvironment = std::getenv("BROWSER");
    // An empty BROWSER counts as unset: running an empty command can only fail.
    std::string program = (fromEnvironment != nullptr && fromEnvironment[0] != '\0') ? fromEnvironment : kDefaultBrowser;
    if (!browserLauncher.load()(program.c_str(), link.c_str()))
        debugLogf("could not start the browser \"%s\"", program.c_str());
}

} // namespace mivra
