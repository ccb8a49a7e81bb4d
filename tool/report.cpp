/* The statuses and messages declared in report.h. */
#include "report.h"

#include <errno.h>
#include <string.h>

/* Longest piece of outside bytes quoted back in a message. */
enum { QUOTED_MAX = 60 };

static int rank(int status) {
    switch (status) {
        case EXIT_FAILED: return 2;
        case EXIT_BAD_INPUT: return 1;
        default: return 0;
    }
}

void report_status(struct report *r, int status) {
    if (rank(status) > rank(r->status)) r->status = status;
}

/* A failed write, or a lack of memory: the run ends. */
static void stop(struct report *r) {
    report_status(r, EXIT_FAILED);
    r->stop = 1;
}

/* bytes[0..length) escaped, cut to QUOTED_MAX bytes. */
static void append_cut(struct text *t, const char *bytes, size_t length) {
    text_escaped(t, bytes, length > size_t{QUOTED_MAX} ? size_t{QUOTED_MAX} : length);
    if (length > QUOTED_MAX) text_puts(t, "...");
}

void report_quote(struct text *t, const char *bytes, size_t length) {
    text_puts(t, "\"");
    append_cut(t, bytes, length);
    text_puts(t, "\"");
}

struct text *report_begin(struct report *r, const struct where *w) {
    r->at = w != NULL ? *w : where{};
    w = &r->at;
    struct text *t = &r->message;
    text_clear(t);
    text_puts(t, "bitnames: ");
    const size_t start = t->length;
    if (w->word != NULL) {
        append_cut(t, w->word, strlen(w->word));
    } else if (w->arg > 0) {
        text_printf(t, "arg %d", w->arg);
    } else if (w->file != NULL) {
        text_escaped(t, w->file, strlen(w->file));
        if (w->line > 0) text_printf(t, ":%lu", w->line);
        if (w->line > 0 && w->column > 0) text_printf(t, ":%lu", w->column);
    }
    if (w->object > 0) {
        text_printf(t, "%sobject %lu", t->length > start ? ": " : "", w->object);
    }
    if (t->length > start) text_puts(t, ": ");
    return t;
}

/* Writes the message built; standard error that fails is a failed write. */
static void send(struct report *r, int status) {
    const struct text *t = &r->message;
    if (fwrite(t->data, 1, t->length, stderr) != t->length) {
        stop(r); /* nowhere left to say so */
        return;
    }
    report_status(r, status);
}

void report_no_memory(struct report *r, const struct where *w) {
    struct text *t = report_begin(r, w);
    text_puts(t, "out of memory\n");
    if (text_failed(t)) {
        /* Not even this found memory: said without its place. */
        fputs("bitnames: out of memory\n", stderr);
    } else {
        send(r, EXIT_FAILED);
    }
    stop(r);
}

void report_end(struct report *r, int status) {
    struct text *t = &r->message;
    text_puts(t, "\n");
    if (text_failed(t)) {
        const struct where at = r->at;
        report_no_memory(r, &at);
        return;
    }
    send(r, status);
}

void report_say(struct report *r, const struct where *w, int status, const char *what) {
    text_puts(report_begin(r, w), what);
    report_end(r, status);
}

void report_bad(struct report *r, const struct where *w, const char *what, const char *input,
                size_t length, const char *why) {
    struct text *t = report_begin(r, w);
    text_puts(t, what);
    text_puts(t, " ");
    report_quote(t, input, length);
    text_puts(t, ": ");
    text_puts(t, why);
    report_end(r, EXIT_BAD_INPUT);
}

void report_file_failed(struct report *r, const struct where *w, int error) {
    report_say(r, w, error == ENOENT ? EXIT_BAD_INPUT : EXIT_FAILED, strerror(error));
}

/* The output could not be written, errno being error: said once. */
static void output_failed(struct report *r, int error) {
    if (!r->wrote_failure) {
        r->wrote_failure = 1;
        text_printf(report_begin(r, NULL), "cannot write the output: %s", strerror(error));
        report_end(r, EXIT_FAILED);
    }
    stop(r);
}

int report_write(struct report *r, FILE *out, const char *bytes, size_t length) {
    if (r->stop) return 0;
    if (length == 0 || fwrite(bytes, 1, length, out) == length) return 1;
    output_failed(r, errno);
    return 0;
}

int report_write_text(struct report *r, FILE *out, const struct text *t, const struct where *w) {
    if (text_failed(t)) {
        report_no_memory(r, w);
        return 0;
    }
    return report_write(r, out, t->data, t->length);
}

int report_flush(struct report *r, FILE *out) {
    if (fflush(out) == 0 && !ferror(out)) return 1;
    output_failed(r, errno);
    return 0;
}

int report_finish(struct report *r) {
    if (!r->wrote_failure) report_flush(r, stdout);
    if (fclose(stdout) != 0) output_failed(r, errno);
    text_free(&r->message);
    return r->status;
}
