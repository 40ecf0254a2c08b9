/* floor: the reference program of bench/ptybench.py.
 *
 *   floor        the physical floor: raw mode, one line drawn, then blocked
 *                in poll() on stdin until a key comes.
 *   floor MS     a paced keyboard loop: every pass polls stdin with a fixed
 *                MS-millisecond wait and does nothing else, so it shows what
 *                pacing a loop by a fixed wait per pass costs by itself.
 *                floor 0 never waits: the busy loop, a whole core.
 *
 * Each key is answered at once by rewriting a short counter (so key-to-screen
 * latency has a floor too); 'q' restores the terminal and exits.
 *
 * bench/run.sh builds it: cc -O2 -o build/bench/floor bench/floor.c
 */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

/* A terminal that takes no more output is gone: nothing is left to do. */
static void put(const char *text, int len)
{
    if (write(1, text, (size_t)len) != len)
        exit(1);
}

int main(int argc, char **argv)
{
    int pass_ms = argc > 1 ? atoi(argv[1]) : -1;   /* -1: block until a key */
    struct termios saved, raw;
    if (tcgetattr(0, &saved) != 0)
        return 1;
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);

    char line[80];
    int len = snprintf(line, sizeof line, "\033[2J\033[Hfloor: poll() wait %d ms; q quits\r\n", pass_ms);
    put(line, len);

    unsigned long keys = 0, passes = 0;
    for (;;) {
        struct pollfd p = { .fd = 0, .events = POLLIN };
        passes++;
        if (poll(&p, 1, pass_ms) <= 0)
            continue;
        char buf[64];
        ssize_t n = read(0, buf, sizeof buf);
        if (n <= 0 || memchr(buf, 'q', (size_t)n))
            break;
        keys += (unsigned long)n;
        len = snprintf(line, sizeof line, "\033[2;1Hbytes read: %lu", keys);
        put(line, len);
    }
    tcsetattr(0, TCSANOW, &saved);
    len = snprintf(line, sizeof line, "\r\npasses: %lu\r\n", passes);
    put(line, len);
    return 0;
}
