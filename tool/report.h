/*
 * How every command of the tool reports: one exit status for the whole run
 * and one form for every message.
 *
 * The status is the worst of what happened, in this order: 1 (a read or a
 * write failed, or memory ran out) beats 2 (bad input or usage) beats 0. A
 * failed read or write and a lack of memory also end the run (stop is set);
 * bad input does not. Messages go to standard error, one whole line each:
 *   bitnames: WHERE: what is wrong
 * WHERE being "arg N" for the N-th argument, FILE:LINE (standard input is
 * "-"), or FILE alone; a message that belongs to no input has no WHERE.
 */
#ifndef BITNAMES_TOOL_REPORT_H
#define BITNAMES_TOOL_REPORT_H

#include <stddef.h>
#include <stdio.h>

#include "text/text.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { EXIT_DONE = 0, EXIT_FAILED = 1, EXIT_BAD_INPUT = 2 };

/* Where an input came from; all zero for nowhere in particular. */
struct where {
    const char *file;   /* "-" for standard input */
    unsigned long line; /* of file, from 1; 0 for none */
    int arg;            /* position in the command line, from 1; 0 for none */
};

struct report {
    int status;          /* the worst so far */
    int stop;            /* a read or write failed or memory ran out */
    int wrote_failure;   /* the failed write was reported */
    struct text message; /* the message being built */
};

void report_free(struct report *r);

/* Merges status into r's in the order above. */
void report_status(struct report *r, int status);

/* Writes "bitnames: WHERE: " and then the text made by format, with status
 * (EXIT_DONE for a note that changes nothing). */
void report_message(struct report *r, const struct where *w, int status, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

/* Writes "bitnames: WHERE: WHAT \"INPUT\": WHY" for bad input (status 2),
 * with at most 60 bytes of input, escaped for a terminal. */
void report_bad(struct report *r, const struct where *w, const char *what, const char *input,
                size_t length, const char *why);

/* Memory ran out: status 1 and the end of the run. */
void report_no_memory(struct report *r, const struct where *w);

/* Reading failed with errno error: status 1 and the end of the run. */
void report_read_failed(struct report *r, const struct where *w, int error);

/* Writes bytes[0..length) to out as one piece; a failure is reported (once)
 * with status 1 and ends the run. Returns 1 when written. */
int report_write(struct report *r, FILE *out, const char *bytes, size_t length);

/* Flushes out and reports a failure as report_write does. */
int report_flush(struct report *r, FILE *out);

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_TOOL_REPORT_H */
