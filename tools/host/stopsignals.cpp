#include "tools/host/stopsignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

namespace host {
namespace {

// ---- The temporary files to remove ------------------------------------------------------------------

constexpr int kSlots = 8;

struct Slot {
    std::atomic<bool> used{false};
    std::atomic<bool> published{false};
    int folder = -1;
    char name[NAME_MAX + 1] = {};
};

Slot slots[kSlots];

void removeListed() {
    for (Slot& slot : slots)
        if (slot.published.load()) unlinkat(slot.folder, slot.name, 0);
}

// ---- The hold -----------------------------------------------------------------------------------------

enum : int { kFree, kHeld, kEnding };
std::atomic<int> holdState{kFree};
std::atomic<int> pendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

[[noreturn]] void endBy(int signal) {
    removeListed();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal); // every stopping signal ends the process by default; this is not reached
}

// Ends the process by `signal`, or, while a hold lasts, leaves it for the hold's end. The state
// may change under it (the hold ending on another thread), hence the loop.
void onStop(int signal) {
    const int savedErrno = errno;
    for (;;) {
        int state = kFree;
        if (holdState.compare_exchange_strong(state, kEnding) || state == kEnding) endBy(signal);
        int none = 0;
        pendingSignal.compare_exchange_strong(none, signal);
        if (holdState.load() == kHeld) break;
    }
    errno = savedErrno;
}

// Signals whose default action ends the process, sent from outside it. SIGXFSZ is not among
// them: it is ignored, so that a write past the file-size limit fails with an error.
void forEachStoppingSignal(void (*f)(int)) {
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE, SIGXCPU,
                       SIGVTALRM, SIGPROF, SIGIO, SIGPWR})
        f(signal);
#ifdef SIGSTKFLT
    f(SIGSTKFLT);
#endif
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) f(signal);
}

} // namespace

void removeTemporaryFilesOnSignals() {
    forEachStoppingSignal([](int signal) {
        struct sigaction previous {};
        // A signal ignored at start (nohup) stays ignored; one that has a handler keeps it.
        if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL ||
            (previous.sa_flags & SA_SIGINFO) != 0)
            return;
        struct sigaction action {};
        action.sa_handler = onStop;
        action.sa_flags = SA_NODEFER | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    });
    std::signal(SIGXFSZ, SIG_IGN);
}

int listTemporaryFile(int folder, const std::string& name) {
    if (name.size() > NAME_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!slots[i].used.compare_exchange_strong(expected, true)) continue;
        slots[i].folder = folder;
        std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
        slots[i].published.store(true);
        return i;
    }
    return -1;
}

void unlistTemporaryFile(int slot) {
    if (slot < 0) return;
    slots[slot].published.store(false);
    slots[slot].used.store(false);
}

StopHold::StopHold() {
    for (int state = kFree; !holdState.compare_exchange_weak(state, kHeld); state = kFree) {
        if (state == kEnding)
            for (;;) pause(); // another thread is ending the process
        sched_yield();
    }
}

StopHold::~StopHold() {
    holdState.store(kFree);
    if (const int signal = pendingSignal.exchange(0)) onStop(signal);
}

} // namespace host
