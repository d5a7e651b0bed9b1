#pragma once
// Links the editor opens while a snapshot plays are caught instead of followed: a snapshot
// never starts a browser.
//
// The plug-in opens a link by starting a program (the BROWSER environment variable, else
// xdg-open) with execvp, in a grandchild process, and waits until that program has started.
// corvane-host defines execvp itself and exports it (main.cpp), so the plug-in library it loads
// reaches this program's execvp instead of the system's. While a `LinkCatcher` lives, that
// execvp writes the link into a file of the catcher's and ends the grandchild, so no program
// starts and the link is there, in order, as soon as the editor's call returns; otherwise it
// runs the program as the system's would.

#include <string>
#include <vector>

namespace host {

class LinkCatcher {
public:
    LinkCatcher();
    ~LinkCatcher();
    LinkCatcher(const LinkCatcher&) = delete;
    LinkCatcher& operator=(const LinkCatcher&) = delete;

    // The links caught since the last call, in the order they were opened.
    std::vector<std::string> take();

private:
    int fd_ = -1;
    long long read_ = 0; // how much of the file was taken
};

// What this program's execvp does: catches the link (argument 1) while a catcher lives, else
// runs `file` with the system's search of the executable path.
int execInPlaceOfBrowser(const char* file, char* const argv[]);

} // namespace host
