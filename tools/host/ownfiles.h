#pragma once
// The run's own files, which no output may replace (checkPaths, outputfile.h).
//
// The descriptors the run holds: corvane-host writes its outputs only to files it names itself.
// Standard output is moved while the plug-in runs (reportstream.h), so writing "into" descriptor
// 1 would replace standard error's file, and a descriptor of an output's temporary file would
// leave the other output under a temporary name; so a path that reaches a descriptor of the run
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N, also through links, open or not) is refused, and so
// is a file that one of the run's open descriptors holds, however it is named.
//
// The program and every object the loader mapped (the plug-in, the libraries it needs, the
// platform stand-ins), read by the run as much as its --in: an output over one would leave a
// picture where the next run needs a program. They count as inputs, listed once the plug-in is
// loaded (commands.cpp).

#include <sys/types.h>

#include <string>
#include <vector>

namespace host {

// A descriptor the run holds, by its file's device and inode.
struct OpenFile {
    int descriptor;
    dev_t device;
    ino_t inode;
};

// The run's open descriptors: standard output (the one the run was started with), standard input
// and standard error first, so that a file held by several is named by the first of these.
std::vector<OpenFile> openFiles();

// The descriptor that `path` reaches through the run's folder of descriptors (/proc/self/fd,
// which /dev/fd, /dev/stdout and the like lead to), following links; -1 when it reaches none.
int descriptorNamed(const std::string& path);

// "the run's standard output", "the run's descriptor 5".
std::string descriptorName(int descriptor);

// The program's file, as the system names it ("" when it does not say).
std::string programPath();

// Every object the loader mapped that is a file (the program aside, the plug-in among them), by
// the name the loader gave it.
std::vector<std::string> loadedLibraries();

} // namespace host
