#pragma once
// sysctlbyname, as the system library declares it. The Linux stand-in answers
// "machdep.cpu.core_count" (int32, the machine's physical cores) and "kern.osrelease" (a
// macOS-style kernel release, "21.6.0"); tests may replace either answer.

#include <cstddef>

#if defined(__APPLE__)
#include <sys/sysctl.h>
#else
#include "platform/system/export.h"

// Returns 0, or -1 with errno: ENOENT for an unknown name, ENOMEM when *oldlenp is too small,
// EPERM for a write. With a null oldp only *oldlenp is set.
STANDIN_EXPORT int sysctlbyname(const char* name, void* oldp, size_t* oldlenp, void* newp, size_t newlen);

// For tests: answer `name` with these bytes from now on (a null value makes the name unknown).
STANDIN_EXPORT void standin_sysctl_override(const char* name, const void* value, size_t size);
// For tests: back to the real answers.
STANDIN_EXPORT void standin_sysctl_restore(void);
#endif
