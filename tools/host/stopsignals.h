#pragma once
// What a stopping signal does to corvane-host: the temporary files of unfinished outputs are
// removed, then the signal acts as it would have (the process ends by it). Stopping signals are
// every signal whose default action ends the process and that a user or the system sends from
// outside (interrupt, termination, hang-up, quit, abort, the timers, the CPU limit, the user
// signals, a broken pipe, ...); faults (a bad address, an illegal instruction) are left to
// their own handlers. A signal ignored when the program started stays ignored.
//
// A `StopHold` holds the stopping signals for the whole process, whichever thread they reach:
// one that arrives meanwhile acts when the hold ends. Outputs hold them while a temporary file
// exists but is not yet listed, and from the first rename of a commit to the last, so that a
// stop never leaves a file behind nor one output replaced without the other.
//
// The handler touches no allocator and no lock: temporary files are kept in a fixed table of
// slots (a slot is claimed, filled, then published), each a name in an open folder (so that a
// folder moved meanwhile loses its file all the same), and the hold is one atomic state.

#include <string>

namespace host {

// Installs the handlers; call once at start. A write beyond the file-size limit then fails with
// an error instead of ending the program.
void removeTemporaryFilesOnSignals();

// Lists the file `name` in the open folder `folder` for removal on a stop; the slot to give back,
// or -1 when the table is full (the file is still removed on every ordinary path). The folder
// must stay open while the file is listed.
int listTemporaryFile(int folder, const std::string& name);
// Takes the file off the list (it was renamed or removed).
void unlistTemporaryFile(int slot);

class StopHold {
public:
    StopHold();
    // A stop that arrived meanwhile acts now.
    ~StopHold();
    StopHold(const StopHold&) = delete;
    StopHold& operator=(const StopHold&) = delete;
};

} // namespace host
