#pragma once
// The temporary file an output is written into before it replaces its target: in the target's
// folder (so that the rename is atomic), named
//
//     .NAME.corvane-XXXXXX          NAME the target's name, XXXXXX six random letters or digits
//
// A name too long for that (the folder's name limit, 255 bytes on most file systems) keeps its
// start, cut at a character's boundary, and a hash of the whole name in its place:
// ".START~HHHHHHHH.corvane-XXXXXX". The file is created readable and writable by its owner
// only, and locked (flock) for as long as it is open. A commit keeps the old file at a target
// aside under such a name too (outputfile.h), so that whatever cleans one cleans the other.
//
// A run ended by SIGKILL, which no handler sees, leaves its temporary file behind. The next run
// that writes the same target removes such a file when it is clearly a stale one of its own: a
// regular file of exactly this pattern for this target, owned by the same user, untouched for
// an hour and locked by no one (a live run holds its lock until it commits).

#include <string>

namespace host {

// Seconds without a change after which an unlocked temporary file counts as left behind.
constexpr long kStaleTemporarySeconds = 3600;

// The name's start for `target` (a name) in the open folder `folder`: ".NAME.corvane-".
std::string temporaryPrefix(int folder, const std::string& target);

// A name of the pattern for `target` in the open folder `folder`, its letters yet to be drawn.
std::string temporaryName(int folder, const std::string& target);

// Creates and locks a new temporary file for `target` in the open folder `folder`, listed for
// removal on a stop, first removing stale ones of the same target. Everything goes through the
// folder's descriptor, so that a folder moved meanwhile keeps no file behind. The descriptor
// (-1 with errno on failure), the file's name in `name` and its stop-list slot in `slot`.
int createTemporaryFile(int folder, const std::string& target, std::string& name, int& slot);

// Gives the file `target` in the open folder `folder` a second name of the pattern (a hard link),
// `name` (made by temporaryName) getting new letters in place while the one drawn is taken.
// Allocates nothing. False with linkat's errno when the link cannot be made.
bool linkUnderTemporaryName(int folder, const char* target, std::string& name);

} // namespace host
