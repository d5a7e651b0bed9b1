#include "tools/host/reportstream.h"

#include <fcntl.h>
#include <unistd.h>

namespace host {
namespace {

std::FILE* current = nullptr;

} // namespace

ReportStream::ReportStream() {
    // What `stdout` holds still goes where it was meant to.
    std::fflush(stdout);
    const int first = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (first < 0) return;
    std::FILE* stream = fdopen(first, "w");
    if (stream == nullptr) {
        close(first);
        return;
    }
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) { // no standard error either
        std::fclose(stream);
        return;
    }
    // Given a buffer, the C library makes the stream line-buffered at once; without one, a stream
    // written to before (in a program that runs the host in its process) keeps filling its buffer.
    static char lines[BUFSIZ];
    std::setvbuf(stdout, lines, _IOLBF, sizeof lines);
    stream_ = current = stream;
}

ReportStream::~ReportStream() {
    if (stream_ == nullptr) return;
    std::fflush(stdout);
    std::fflush(stream_);
    dup2(fileno(stream_), STDOUT_FILENO);
    std::fclose(stream_);
    current = nullptr;
}

std::FILE* reportOutput() { return current != nullptr ? current : stdout; }

} // namespace host
