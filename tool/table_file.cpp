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

int table_file_read(bitnames::tool::Report *r, const char *argument, struct table_file *t) {
    const char *path = argument, *name = NULL;
    const char *colon = strrchr(argument, ':');
    struct stat status;
    if (colon != NULL && stat(argument, &status) != 0) {
        name = colon + 1;
        if (*name == '\0') {
            const bitnames::tool::Where word = {.word = argument};
            r->say(word, bitnames::tool::Status::bad_input, "no type name after the last ':'");
            return 0;
        }
        path = t->path = strndup(argument, (size_t)(colon - argument));
        if (path == NULL) {
            r->no_memory();
            return 0;
        }
    }
    const bitnames::tool::Where file = {.file = path};
    char *text = NULL;
    size_t length = 0;
    if (!read_whole(path, &text, &length)) {
        if (errno == ENOMEM) {
            r->no_memory(file);
        } else {
            r->file_failed(file, errno);
        }
        return 0;
    }
    struct asn1_error error;
    const enum bitnames_status read = asn1_read_bit_table(text, length, name, &t->table, &error);
    free(text);
    if (read == BITNAMES_NO_MEMORY) {
        r->no_memory(file);
        return 0;
    }
    if (read != BITNAMES_OK) {
        bitnames::tool::Where at = {.file = path};
        if (error.line > 0) at.line = error.line; /* 0 when the fault is the whole file's */
        if (error.column > 0) at.column = error.column;
        r->say(at, bitnames::tool::Status::bad_input, error.message);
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
