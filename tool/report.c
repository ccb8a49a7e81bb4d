/* The status order and the message form declared in report.h. */
#include "report.h"

#include <errno.h>
#include <stdarg.h>
#include <string.h>

/* Longest piece of a rejected input quoted back in a message. */
enum { QUOTED_MAX = 60 };

/* Orders the statuses by severity, not by number: a failure outranks bad input, and bad input
   outranks the rest. */
static int rank(int status) {
    switch (status) {
        case EXIT_FAILED: return 2;
        case EXIT_BAD_INPUT: return 1;
        default: return 0;
    }
}

void report_free(struct report *r) { text_free(&r->message); }

/* Keeps the worst status seen, so bad input after a failure changes nothing. A failure also sets
   stop, after which report_write refuses its output. */
void report_status(struct report *r, int status) {
    if (rank(status) > rank(r->status)) r->status = status;
    if (status == EXIT_FAILED) r->stop = 1;
}

/* Messages that must get out when memory is gone are written without it. */
static void write_plain(const struct where *w, const char *what) {
    if (w != NULL && w->arg > 0) {
        fprintf(stderr, "bitnames: arg %d: %s\n", w->arg, what);
    } else if (w != NULL && w->file != NULL && w->line > 0) {
        fprintf(stderr, "bitnames: %s:%lu: %s\n", w->file, w->line, what);
    } else if (w != NULL && w->file != NULL) {
        fprintf(stderr, "bitnames: %s: %s\n", w->file, what);
    } else {
        fprintf(stderr, "bitnames: %s\n", what);
    }
}

/* Goes through write_plain and leaves r->message alone, so finish can call it when that very
   buffer has failed. */
void report_no_memory(struct report *r, const struct where *w) {
    write_plain(w, "out of memory");
    report_status(r, EXIT_FAILED);
}

void report_read_failed(struct report *r, const struct where *w, int error) {
    fprintf(stderr, "bitnames: %s: cannot read the input: %s\n",
            w != NULL && w->file != NULL ? w->file : "-", strerror(error));
    report_status(r, EXIT_FAILED);
}

/* Clears the buffer for a fresh message, then adds the place: an argument number wins over a file,
   and a null w gives none. */
static void start(struct text *t, const struct where *w) {
    text_clear(t);
    text_puts(t, "bitnames: ");
    if (w == NULL) return;
    if (w->arg > 0) {
        text_printf(t, "arg %d: ", w->arg);
    } else if (w->file != NULL && w->line > 0) {
        text_printf(t, "%s:%lu: ", w->file, w->line);
    } else if (w->file != NULL) {
        text_printf(t, "%s: ", w->file);
    }
}

/* Sends the built message; a message that found no memory says only that. */
static void finish(struct report *r, const struct where *w, int status) {
    struct text *t = &r->message;
    text_puts(t, "\n");
    if (text_failed(t)) {
        report_no_memory(r, w);
        return;
    }
    if (fwrite(t->data, 1, t->length, stderr) != t->length) {
        report_status(r, EXIT_FAILED); /* nowhere left to say so */
        return;
    }
    report_status(r, status);
}

void report_message(struct report *r, const struct where *w, int status, const char *format, ...) {
    struct text *t = &r->message;
    start(t, w);
    va_list args;
    va_start(args, format);
    /* The first pass only measures. It uses up args, hence the second va_start before the text is
       written. */
    const int needed = vsnprintf(NULL, 0, format, args);
    va_end(args);
    /* Room first (as spaces), then the text over them. */
    const size_t at = t->length;
    /* A format that cannot be measured is marked as a failed text, which finish reports as out of
       memory. */
    if (needed < 0) {
        t->failed = 1;
    } else if (text_printf(t, "%*s", needed, "")) {
        /* After "bitnames: arg 2: " at is 17, so a text of 5 bytes replaces the spaces at 17 to 21
           and its null byte lands at 22. t->data is read only now, since making room may have
           moved it. */
        va_start(args, format);
        vsnprintf(t->data + at, (size_t)needed + 1, format, args);
        va_end(args);
    }
    finish(r, w, status);
}

void report_bad(struct report *r, const struct where *w, const char *what, const char *input,
                size_t length, const char *why) {
    struct text *t = &r->message;
    start(t, w);
    text_printf(t, "%s \"", what);
    /* The cut counts input bytes before escaping: of 75 bytes the first 60 are quoted, and "..."
       follows inside the closing quote. */
    text_escaped(t, input, length > QUOTED_MAX ? QUOTED_MAX : length);
    text_printf(t, "%s\": %s", length > QUOTED_MAX ? "..." : "", why);
    finish(r, w, EXIT_BAD_INPUT);
}

int report_write(struct report *r, FILE *out, const char *bytes, size_t length) {
    if (r->stop) return 0;
    if (length == 0 || fwrite(bytes, 1, length, out) == length) return 1;
    /* report_flush shares this flag, so a failed write and a later failed flush give one message. */
    if (!r->wrote_failure) {
        fprintf(stderr, "bitnames: cannot write the output: %s\n", strerror(errno));
        r->wrote_failure = 1;
    }
    report_status(r, EXIT_FAILED);
    return 0;
}

int report_flush(struct report *r, FILE *out) {
    /* ferror catches an earlier write that failed even when this flush succeeds. */
    if (fflush(out) == 0 && !ferror(out)) return 1;
    if (!r->wrote_failure) {
        fprintf(stderr, "bitnames: cannot write the output: %s\n", strerror(errno));
        r->wrote_failure = 1;
    }
    report_status(r, EXIT_FAILED);
    return 0;
}
