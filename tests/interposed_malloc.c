/*
 * Linked into a build of the bitnames tool (bitnames_interposed_program in
 * cmake/FailingAllocator.cmake), this file takes the place of the C
 * library's malloc, calloc and realloc for the whole process, and makes them
 * fail on demand:
 *   BITNAMES_FAIL_ALLOCATION=K   the K-th allocation from main on (from 0)
 *   BITNAMES_FAIL_MODE=once      fails alone; otherwise every later one too
 *   BITNAMES_ALLOCATION_COUNT=F  the number of allocations is written to F
 * The C library's own allocations pass through here (getline, stdio's
 * buffers), and so do the C++ runtime's: its operator new takes its memory
 * from malloc, so a failure here is a std::bad_alloc there. Allocations
 * before main (the C library's start-up, static initialisers) always
 * succeed: the program is linked with --wrap=main, and counting starts in
 * __wrap_main, after every initialiser has run.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);

static int armed;
static long fail_at = -1;
static int only_once;
static long attempts;

int __real_main(int argc, char **argv);
int __wrap_main(int argc, char **argv);

int __wrap_main(int argc, char **argv) {
    const char *at = getenv("BITNAMES_FAIL_ALLOCATION");
    const char *mode = getenv("BITNAMES_FAIL_MODE");
    if (at != NULL) fail_at = strtol(at, NULL, 10);
    only_once = mode != NULL && strcmp(mode, "once") == 0;
    armed = 1;
    return __real_main(argc, argv);
}

__attribute__((destructor)) static void tell(void) {
    const char *path = getenv("BITNAMES_ALLOCATION_COUNT");
    if (path == NULL) return;
    char number[32];
    const int length = snprintf(number, sizeof number, "%ld\n", attempts);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    if (write(fd, number, (size_t)length) != length) number[0] = '\0';
    close(fd);
}

static int fails(void) {
    if (!armed) return 0;
    const long attempt = attempts++;
    if (fail_at < 0) return 0;
    if (only_once ? attempt == fail_at : attempt >= fail_at) {
        errno = ENOMEM;
        return 1;
    }
    return 0;
}

/* The C library's declarations name their parameters in its own way. */
void *malloc(size_t size) { return fails() ? NULL : __libc_malloc(size); }
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
void *calloc(size_t count, size_t size) { return fails() ? NULL : __libc_calloc(count, size); }
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
void *realloc(void *block, size_t size) { return fails() ? NULL : __libc_realloc(block, size); }
