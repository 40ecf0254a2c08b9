/* LD_PRELOAD shim for the kill trial: every write, fsync, link and rename
 * of the process waits TRELK_SHIM_DELAY_US microseconds first, so that a
 * kill at a random moment lands inside a save as often as not. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

static void pause_before(void) {
    static long delay = -1;
    if (delay < 0) {
        const char* text = getenv("TRELK_SHIM_DELAY_US");
        delay = text ? atol(text) : 2000;
    }
    if (delay > 0) usleep((useconds_t)delay);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void* buffer, size_t count) {
    if (fd > 2) pause_before();
    return NEXT(write)(fd, buffer, count);
}
int fsync(int fd) {
    pause_before();
    return NEXT(fsync)(fd);
}
int rename(const char* from, const char* to) {
    pause_before();
    return NEXT(rename)(from, to);
}
int renameat(int fromDir, const char* from, int toDir, const char* to) {
    pause_before();
    return NEXT(renameat)(fromDir, from, toDir, to);
}
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    pause_before();
    return NEXT(linkat)(fromDir, from, toDir, to, flags);
}
