/* LD_PRELOAD shim for a crash in the start window: the process's first write
 * to a terminal (the first picture) crashes instead of writing, by SIGSEGV,
 * or by abort() when TRELK_SHIM_CRASH is "abort". Every later write goes
 * through, the crash handler's own among them. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static ssize_t (*real_write)(int, const void*, size_t);
static volatile sig_atomic_t crashed;

__attribute__((constructor)) static void find_write(void) {
    real_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
}

ssize_t write(int fd, const void* buffer, size_t count) {
    if (!crashed && count > 0 && isatty(fd)) {
        crashed = 1;
        const char* how = getenv("TRELK_SHIM_CRASH");
        if (how != NULL && strcmp(how, "abort") == 0) abort();
        raise(SIGSEGV);
    }
    return real_write(fd, buffer, count);
}
