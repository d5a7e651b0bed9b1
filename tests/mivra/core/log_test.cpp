/*
 * Checks that debugLogf cuts messages to 255 characters and ends each with one newline, and that
 * fatalStop and fatalUnless print their message before the process dies.
 */
#include "mivra/core/fatal.h"
#include "mivra/core/log.h"

#include <gtest/gtest.h>

#include <string>

namespace mivra {
namespace {

TEST(DebugLogf, CutsAt255CharactersAndAddsOneNewline) {
    std::string longText(300, 'x');
    testing::internal::CaptureStdout();
    debugLogf("%s", longText.c_str());
    debugLogf("TODO Voice_ProcessEvent %d", 7);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string(255, 'x') + "\nTODO Voice_ProcessEvent 7\n");
}

TEST(FatalStopDeathTest, PrintsTheMessageAndAborts) {
    // The pattern is a regular expression matched against the dying process's stderr.
    EXPECT_DEATH(fatalStop("out of memory"), "fatal: out of memory");
    EXPECT_DEATH(fatalUnless(false, "broken precondition"), "broken precondition");
}

} // namespace
} // namespace mivra
