#pragma once
// Thread-local variables of the framework. In a plug-in library, which a host opens with dlopen,
// they live in a block that the C library allocates for each thread at its first use.
//
// GCC 12's AddressSanitizer takes such a block that starts 16 bytes into a page for glibc 2.19's
// layout and reads the block's bounds from the 16 bytes in front of it, which are its own
// allocator's header: LeakSanitizer then scans a range that is not memory and stops the program
// at its exit ("LeakSanitizer has encountered a fatal error"), after the host's work is done.
// In sanitizer builds the block is aligned to 32 bytes, so that it never starts there; leak
// checking stays on. The sanitizer does not scan such a block, so a heap pointer kept only in a
// framework thread-local would be reported as a leak (those here hold counters and flags).

#if defined(__SANITIZE_ADDRESS__)
#define MIVRA_THREAD_LOCAL alignas(32) thread_local
#else
#define MIVRA_THREAD_LOCAL thread_local
#endif
