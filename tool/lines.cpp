/* The reading of standard input declared in lines.h. */
#define _POSIX_C_SOURCE 200809L /* getline, isatty */

#include "lines.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static const char byte_order_mark[] = "\xef\xbb\xbf";

int lines_blank(const char *text, size_t length) {
    for (size_t i = 0; i < length; i++) {
        if (text[i] != ' ' && text[i] != '\t') return 0;
    }
    return 1;
}

void lines_each(struct report *report, lines_fn *one, void *context) {
    const int interactive = isatty(STDIN_FILENO);
    char *line = NULL;
    size_t capacity = 0;
    struct where w = {.file = "-"};
    for (;;) {
        errno = 0;
        const ssize_t got = getline(&line, &capacity, stdin);
        if (got < 0) {
            const int error = errno;
            w.line++; /* the line that could not be read */
            if (ferror(stdin)) {
                const where whole_input = {.file = "-"};
                report_file_failed(report, &whole_input, error);
            } else if (!feof(stdin)) {
                report_no_memory(report, &w);
            }
            break;
        }
        w.line++;
        size_t length = (size_t)got;
        if (length > 0 && line[length - 1] == '\n') length--;
        if (length > 0 && line[length - 1] == '\r') length--;
        line[length] = '\0';
        char *text = line;
        if (w.line == 1 && length >= 3 && memcmp(text, byte_order_mark, 3) == 0) {
            text += 3;
            length -= 3;
        }
        one(context, &w, text, length);
        if (report->stop) break;
        if (interactive && !report_flush(report, stdout)) break;
    }
    free(line);
}
