/* LD_PRELOAD shim for the lock that cannot be had: every flock and every
 * fcntl lock request of the process fails with ENOLCK, as on a file system
 * without locks. Every other fcntl call goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/file.h>

static int is_lock_request(int command) {
    return command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK || command == F_OFD_SETLKW;
}

static int forward(const char* name, int fd, int command, va_list arguments) {
    int (*next)(int, int, ...) = (int (*)(int, int, ...))dlsym(RTLD_NEXT, name);
    void* argument = va_arg(arguments, void*);
    return next(fd, command, argument);
}

int fcntl(int fd, int command, ...) {
    if (is_lock_request(command)) {
        errno = ENOLCK;
        return -1;
    }
    va_list arguments;
    va_start(arguments, command);
    const int result = forward("fcntl", fd, command, arguments);
    va_end(arguments);
    return result;
}

int fcntl64(int fd, int command, ...) {
    if (is_lock_request(command)) {
        errno = ENOLCK;
        return -1;
    }
    va_list arguments;
    va_start(arguments, command);
    const int result = forward("fcntl64", fd, command, arguments);
    va_end(arguments);
    return result;
}

int flock(int fd, int operation) {
    (void)fd;
    (void)operation;
    errno = ENOLCK;
    return -1;
}
