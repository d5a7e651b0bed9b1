// What goes to standard output while corvane-host runs: its report only. What the plug-in prints
// there (with puts, to the C library's stdout) goes to standard error in the order it was
// printed, and standard output is the same again afterwards, for programs that run the host in
// their own process.

#include "tools/host/reportstream.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace host {
namespace {

std::string readAll(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    return text;
}

TEST(ReportStream, ThePlugInsLinesGoToStandardErrorInOrder) {
    int out[2], err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
        {
            const ReportStream stream;
            std::puts("the plug-in's first line");
            std::fputs("corvane-host: a line of the host\n", stderr);
            std::puts("the plug-in's second line");
            std::fputs("the report\n", reportOutput());
            std::fflush(reportOutput());
        }
        std::fputs("standard output again\n", reportOutput());
        std::fflush(stdout);
        _exit(0);
    }
    close(out[1]);
    close(err[1]);
    const std::string outText = readAll(out[0]), errText = readAll(err[0]);
    close(out[0]);
    close(err[0]);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(outText, "the report\nstandard output again\n");
    EXPECT_EQ(errText, "the plug-in's first line\ncorvane-host: a line of the host\nthe plug-in's second line\n");
}

} // namespace
} // namespace host
