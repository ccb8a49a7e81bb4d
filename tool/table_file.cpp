/* The type of --table declared in table_file.h. */
#define _POSIX_C_SOURCE 200809L /* open, read, stat, strndup */

#include "table_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* What a file's first read asks for: a whole RFC's module fits. */
enum { FIRST_READ = 64 * 1024 };

/* The bytes of the file at path, in *text (allocated) and *length; 0 when
 * they cannot be had, errno saying why (ENOMEM for memory). */
static int read_whole(const char *path, char **text, size_t *length) {
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return 0;
    char *bytes = NULL;
    size_t used = 0, capacity = 0;
    ssize_t got = 1; /* 0 at the end of the file, below 0 for a failure */
    while (got != 0) {
        if (used == capacity) {
            const size_t grown = capacity == 0 ? size_t{FIRST_READ} : 2 * capacity;
            char *more = grown > capacity ? static_cast<char *>(realloc(bytes, grown)) : NULL;
            if (more == NULL) {
                errno = ENOMEM;
                got = -1;
                break;
            }
            bytes = more;
            capacity = grown;
        }
        got = read(fd, bytes + used, capacity - used);
        if (got > 0) {
            used += (size_t)got;
        } else if (got < 0 && errno != EINTR) {
            break;
        }
    }
    const int error = errno;
    close(fd);
    if (got != 0) {
        free(bytes);
        errno = error;
        return 0;
    }
    *text = bytes;
    *length = used;
    return 1;
}

int table_file_read(struct report *r, const char *argument, struct table_file *t) {
    const char *path = argument, *name = NULL;
    const char *colon = strrchr(argument, ':');
    struct stat status;
    if (colon != NULL && stat(argument, &status) != 0) {
        name = colon + 1;
        if (*name == '\0') {
            const where word = {.word = argument};
            report_say(r, &word, EXIT_BAD_INPUT,
                       "no type name after the last ':'");
            return 0;
        }
        path = t->path = strndup(argument, (size_t)(colon - argument));
        if (path == NULL) {
            report_no_memory(r, NULL);
            return 0;
        }
    }
    const struct where file = {.file = path};
    char *text = NULL;
    size_t length = 0;
    if (!read_whole(path, &text, &length)) {
        if (errno == ENOMEM) {
            report_no_memory(r, &file);
        } else {
            report_file_failed(r, &file, errno);
        }
        return 0;
    }
    struct asn1_error error;
    const enum bitnames_status read = asn1_read_bit_table(text, length, name, &t->table, &error);
    free(text);
    if (read == BITNAMES_NO_MEMORY) {
        report_no_memory(r, &file);
        return 0;
    }
    if (read != BITNAMES_OK) {
        const struct where at = {.file = path, .line = error.line, .column = error.column};
        report_say(r, &at, EXIT_BAD_INPUT, error.message);
        return 0;
    }
    t->type = bitnames_type{
        .name = t->table.name,
        .title = t->table.name,
        .source = path,
        .printing = t->table.entries,
        .lookup = t->table.entries,
        .min_bits = t->table.min_bits,
    };
    return 1;
}

void table_file_free(struct table_file *t) {
    asn1_bit_table_free(&t->table);
    free(t->path);
    t->path = NULL;
}
