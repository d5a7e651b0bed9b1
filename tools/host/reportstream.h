#pragma once
// corvane-host's standard output carries its own words only: a render's report, the lists, the
// help. The plug-in prints its diagnostics to the process's standard output (with puts), as it
// does in a DAW, whose log takes them; here they go to standard error, beside the host's own
// messages, so that a report piped or saved holds nothing else.
//
// While a `ReportStream` lives, descriptor 1 is a copy of descriptor 2, and the C library's
// `stdout`, which the plug-in writes to, sends each line as it is printed (line-buffered), so
// that its lines and the host's come out on standard error in the order they were written. The
// host writes through `reportOutput()`, a stream on the standard output it was started with. The
// end of the `ReportStream` puts descriptor 1 back.
//
// Without a standard output (descriptor 1 closed), or when the stream cannot be made, nothing is
// moved and `reportOutput()` is `stdout`: the host's writes then fail as they did before.

#include <cstdio>

namespace host {

class ReportStream {
public:
    ReportStream();
    ~ReportStream();
    ReportStream(const ReportStream&) = delete;
    ReportStream& operator=(const ReportStream&) = delete;

private:
    std::FILE* stream_ = nullptr; // on the first standard output, while descriptor 1 is moved
};

// Where the host writes its report: the live ReportStream's stream, else `stdout`.
std::FILE* reportOutput();

} // namespace host
