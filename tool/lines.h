/*
 * The lines of standard input, as names and value read them when they are
 * given no operands: each line one value or one list of names.
 */
#ifndef BITNAMES_TOOL_LINES_H
#define BITNAMES_TOOL_LINES_H

#include <stddef.h>

#include "report.h"


/* Reads one line: text[0..length), NUL-terminated, which it may change; w
 * is its place ("-:LINE"). */
typedef void lines_fn(void *context, const struct where *w, char *text, size_t length);

/*
 * Calls one on each line of standard input, without its line end (LF, or CR
 * LF) and, on the first, without a byte order mark, until the input ends or
 * the run stops. A line that cannot be read is reported (report_file_failed)
 * and ends the input. When standard input is a terminal, standard output is
 * flushed after each line, so that each is answered as it is typed.
 */
void lines_each(struct report *report, lines_fn *one, void *context);

/* Whether text[0..length) holds only blanks (spaces and tabs), or nothing. */
int lines_blank(const char *text, size_t length);


#endif /* BITNAMES_TOOL_LINES_H */
