/*
 * How every command of the tool reports: the only writer of messages and of
 * the exit status.
 *
 * Status. Each thing that goes wrong has a status, and the run exits with
 * the worst, in this order: 1 beats 2 beats 0.
 *   2  bad input (a value, a name, a line, an object of a file), a usage
 *      error, a file that does not exist. The run goes on with the rest.
 *   1  a file that exists but cannot be read (no permission, a directory, an
 *      I/O error): the rest of that file is not read, the run goes on. A
 *      failed write, or a lack of memory: the run ends (stop is set), and
 *      every later report_write is refused.
 *
 * Messages go to standard error, one whole line each, in GNU's form, which
 * editors and CI logs link to the place:
 *   bitnames: PLACE: what is wrong
 * PLACE (see struct where) being a word of the command line, "arg N" for the
 * N-th value operand, or FILE:LINE, FILE:LINE:COLUMN (a fault in a table's
 * definition, --table), or FILE alone, and for show the object
 * after it: "bundle.pem:45: object 2", "cert.der: object 1". A message that
 * belongs to no place has none ("bitnames: out of memory"). Bytes that came
 * from outside (file names, words, input, labels) are written escaped for a
 * terminal (text_escaped); the tool's own words as they are.
 */
#ifndef BITNAMES_TOOL_REPORT_H
#define BITNAMES_TOOL_REPORT_H

#include <stddef.h>
#include <stdio.h>

#include "text/text.h"


enum { EXIT_DONE = 0, EXIT_FAILED = 1, EXIT_BAD_INPUT = 2 };

/*
 * Where something went wrong, for PLACE: the first of word, arg and file
 * that is set (a file with its line, and column, when set), then object when
 * set. All zero for no place at all.
 */
struct where {
    const char *word;     /* a usage error: the word of the command line, as typed */
    int arg;              /* a value operand, counted among the values from 1 */
    const char *file;     /* a path as given; "-" for standard input */
    unsigned long line;   /* of file, from 1: a value's line, a PEM object's BEGIN line */
    unsigned long object; /* show: the object's number in file, from 1 */
    unsigned long column; /* of line, from 1, when set (in bytes: a tab is one) */
};

/* Starts zeroed (struct report r = {0}); ended by report_finish. */
struct report {
    int status;          /* the worst so far */
    int stop;            /* a write failed or memory ran out: the run ends */
    int wrote_failure;   /* the failed write of the output was reported */
    struct text message; /* the message being built */
    struct where at;     /* its place */
};

/* Merges status into r's, the worst winning. */
void report_status(struct report *r, int status);

/*
 * Starts a message at w: "bitnames: PLACE: ". Append what is wrong to the
 * text returned (text_puts for the tool's words, text_escaped or
 * report_quote for bytes from outside), then send it with report_end.
 */
struct text *report_begin(struct report *r, const struct where *w);

/* Sends the message begun, with status (EXIT_DONE for a note that changes
 * nothing). A message that found no memory is sent as report_no_memory's;
 * one that cannot be written is a failed write. */
void report_end(struct report *r, int status);

/* The message "bitnames: PLACE: WHAT", with status. */
void report_say(struct report *r, const struct where *w, int status, const char *what);

/* Appends bytes[0..length) in double quotes, escaped, cut to 60 bytes of
 * input and marked "..." where cut. */
void report_quote(struct text *t, const char *bytes, size_t length);

/* Bad input, "bitnames: PLACE: WHAT \"INPUT\": WHY" (status 2), the input
 * quoted as report_quote does. */
void report_bad(struct report *r, const struct where *w, const char *what, const char *input,
                size_t length, const char *why);

/* Memory ran out: "bitnames: PLACE: out of memory", status 1, the run ends. */
void report_no_memory(struct report *r, const struct where *w);

/* The file at w cannot be opened or read, errno being error:
 * "bitnames: FILE: the system's reason", status 2 when it does not exist
 * and 1 otherwise. The caller reads no more of it; the run goes on. */
void report_file_failed(struct report *r, const struct where *w, int error);

/* Writes bytes[0..length) to out as one piece. A failure is reported once,
 * "bitnames: cannot write the output: REASON", with status 1, and ends the
 * run. Returns 1 when written, 0 when not (or when the run has ended). */
int report_write(struct report *r, FILE *out, const char *bytes, size_t length);

/* Writes the text t built to out as report_write does; a text that found no
 * memory is reported instead (report_no_memory at w). */
int report_write_text(struct report *r, FILE *out, const struct text *t, const struct where *w);

/* Flushes out, a failure reported as report_write does. Returns 1 when
 * everything reached it. */
int report_flush(struct report *r, FILE *out);

/* Ends the run: closes standard output (a failure reported as report_write
 * does), frees r, and returns the exit status. */
int report_finish(struct report *r);


#endif /* BITNAMES_TOOL_REPORT_H */
