// Preloaded by tools/pinned-sweep into test programs (never part of the product): notes which
// tests start threads or processes. A test program run by CTest runs one test, named by its
// --gtest_filter argument; the first thread and the first process such a program starts each
// append a line "program<TAB>test<TAB>thread|process" to the file named by CORVANE_THREADMARK_LOG.
// Processes without the argument (the programs a test starts, CTest itself) note nothing. Nothing
// here allocates.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int (*ThreadCreate)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
typedef pid_t (*Fork)(void);
typedef int (*Spawn)(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                     char* const[], char* const[]);
typedef int (*System)(const char*);
typedef FILE* (*Popen)(const char*, const char*);

static ThreadCreate realThreadCreate;
static Fork realFork;
static Spawn realSpawn, realSpawnp;
static System realSystem;
static Popen realPopen;
enum { kThread = 1, kProcess = 2 };
static int noted; // the kinds noted so far

// Resolved at load: dlsym may allocate, and some tests count allocations.
__attribute__((constructor)) static void resolve(void) {
    realThreadCreate = (ThreadCreate)dlsym(RTLD_NEXT, "pthread_create");
    realFork = (Fork)dlsym(RTLD_NEXT, "fork");
    realSpawn = (Spawn)dlsym(RTLD_NEXT, "posix_spawn");
    realSpawnp = (Spawn)dlsym(RTLD_NEXT, "posix_spawnp");
    realSystem = (System)dlsym(RTLD_NEXT, "system");
    realPopen = (Popen)dlsym(RTLD_NEXT, "popen");
}

static void note(int kind) {
    if (__atomic_fetch_or(&noted, kind, __ATOMIC_SEQ_CST) & kind) return;
    const char* logPath = getenv("CORVANE_THREADMARK_LOG");
    if (logPath == NULL) return;
    char arguments[8192];
    const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    const ssize_t n = read(fd, arguments, sizeof arguments - 1);
    close(fd);
    if (n <= 0) return;
    arguments[n] = 0;
    char program[4096];
    const ssize_t programLength = readlink("/proc/self/exe", program, sizeof program - 1);
    if (programLength <= 0) return;
    program[programLength] = 0;
    static const char kFilter[] = "--gtest_filter=";
    for (const char* a = arguments; a < arguments + n; a += strlen(a) + 1) {
        if (strncmp(a, kFilter, sizeof kFilter - 1) != 0) continue;
        char line[8192 + 4096 + 2];
        const int length = snprintf(line, sizeof line, "%s\t%s\t%s\n", program, a + sizeof kFilter - 1,
                                    kind == kThread ? "thread" : "process");
        if (length <= 0 || (size_t)length >= sizeof line) return;
        const int out = open(logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (out < 0) return;
        (void)!write(out, line, (size_t)length); // one write: lines from parallel tests never mix
        close(out);
        return;
    }
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
    note(kThread);
    return realThreadCreate(thread, attributes, start, argument);
}

pid_t fork(void) {
    note(kProcess);
    return realFork();
}

int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    note(kProcess);
    return realSpawn(pid, path, actions, attributes, argv, envp);
}

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    note(kProcess);
    return realSpawnp(pid, file, actions, attributes, argv, envp);
}

int system(const char* command) {
    note(kProcess);
    return realSystem(command);
}

FILE* popen(const char* command, const char* mode) {
    note(kProcess);
    return realPopen(command, mode);
}
