#pragma once
// corvane-host: drives the Corvane plug-in library from the command line exactly as a DAW does,
// through its exported entry points only. Its commands and options are one table (commands.cpp);
// `corvane-host --help` and `corvane-host COMMAND --help` print what it holds.
//
// Exit statuses: 0 done, 1 bad input or refused (a file, a value, the plug-in), 2 the command
// line itself is wrong. An error prints one line on standard error, the last there (what the
// plug-in prints goes there too: reportstream.h); a refused or failed run leaves every existing
// file as it was.

namespace host {

// The whole program; never exits by itself.
int runCorvaneHost(int argc, const char* const* argv);

} // namespace host
