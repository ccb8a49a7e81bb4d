/* The cursor, its record and the tree check declared in cursor.h. */
#include "der/cursor.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "der/header.h"

struct der_cursor der_start(struct der_record *record, const unsigned char *base,
                            const unsigned char *der, size_t length) {
    /* the notes past note_count are never read: a walk clears no more; the
     * quiet ranges are the caller's, kept */
    record->base = base;
    record->failure.why = NULL;
    record->note_count = record->notes_lost = 0;
    const struct der_cursor c = {der, der + length, der, record, NULL, 0};
    return c;
}

size_t der_offset(const struct der_cursor *c, const unsigned char *octet) {
    return (size_t)(octet - c->record->base);
}

static void record_problem(const struct der_cursor *c, struct der_problem *p,
                           const unsigned char *element, const char *why) {
    p->why = why;
    p->offset = der_offset(c, element);
    p->part[0] = '\0';
    if (c->part != NULL && c->part_number > 0) {
        snprintf(p->part, sizeof p->part, "%s %lu", c->part, c->part_number);
    } else if (c->part != NULL) {
        snprintf(p->part, sizeof p->part, "%s", c->part);
    }
}

int der_fail_at(struct der_cursor *c, const unsigned char *element, const char *why) {
    if (!der_failed(c->record)) record_problem(c, &c->record->failure, element, why);
    return 0;
}

int der_fail(struct der_cursor *c, const char *why) {
    return der_fail_at(c, c->at < c->end ? c->at : c->element, why);
}

void der_note(struct der_cursor *c, const unsigned char *element, const char *why) {
    struct der_record *r = c->record;
    for (int i = 0; i < 2; i++) {
        if (r->quiet[i][0] != NULL && element >= r->quiet[i][0] && element < r->quiet[i][1]) {
            return;
        }
    }
    if (r->note_count == DER_NOTES) {
        r->notes_lost++;
        return;
    }
    record_problem(c, &r->notes[r->note_count++], element, why);
}

void der_notes_first(struct der_record *record, const struct der_problem *notes, size_t count,
                     size_t lost) {
    struct der_problem own[DER_NOTES];
    const size_t own_count = record->note_count;
    memcpy(own, record->notes, own_count * sizeof *own);
    record->note_count = 0;
    record->notes_lost += lost;
    for (size_t i = 0; i < count + own_count; i++) {
        if (record->note_count == DER_NOTES) {
            record->notes_lost++;
        } else {
            record->notes[record->note_count++] = i < count ? notes[i] : own[i - count];
        }
    }
}

void der_in_part(struct der_cursor *c, const char *name, unsigned long number) {
    c->part = name;
    c->part_number = number;
}

int der_recover(struct der_record *record, struct der_problem *failure) {
    if (!der_failed(record)) return 0;
    *failure = record->failure;
    memset(&record->failure, 0, sizeof record->failure);
    return 1;
}

/* der_take_element's work, inlined into it and der_take. */
static inline int take_element(struct der_cursor *c, struct der_tlv *element, const char *missing) {
    if (!der_more(c)) return der_fail(c, missing);
    /* DER first, as fast as it reads; BER's forms were noted by der_check,
     * which read every header before */
    const char *why = read_element(&c->at, c->end, element), *ber;
    if (why != NULL) why = der_read_ber(&c->at, c->end, element, &ber);
    return why == NULL ? 1 : der_fail(c, why);
}

int der_take_element(struct der_cursor *c, struct der_tlv *element, const char *missing) {
    return take_element(c, element, missing);
}

int der_take(struct der_cursor *c, unsigned identifier, struct der_cursor *child,
             const char *missing) {
    struct der_tlv t;
    *child = *c;
    child->end = child->at;
    if (!der_peek(c, identifier)) return der_fail(c, missing);
    if (!take_element(c, &t, missing)) return 0;
    child->at = t.content;
    child->end = t.content + t.length;
    child->element = t.start;
    return 1;
}

int der_take_optional(struct der_cursor *c, unsigned identifier, struct der_cursor *child,
                      int *present) {
    *present = der_peek(c, identifier);
    if (*present) return der_take(c, identifier, child, NULL);
    *child = *c;
    child->end = child->at;
    return !der_failed(c->record);
}

int der_skip(struct der_cursor *c, unsigned identifier, const char *missing) {
    struct der_cursor ignored;
    return der_take(c, identifier, &ignored, missing);
}

int der_skip_optional(struct der_cursor *c, unsigned identifier) {
    return !der_peek(c, identifier) || der_skip(c, identifier, NULL);
}

int der_take_integer(struct der_cursor *c, struct der_cursor *content, const char *missing) {
    if (!der_take(c, DER_INTEGER, content, missing)) return 0;
    const unsigned char *v = content->at;
    const size_t length = (size_t)(content->end - v);
    if (length == 0) {
        der_note(c, content->element,
                 "an INTEGER with no content (X.690 8.3.1: an INTEGER has at least one octet)");
    } else if (length > 1 && ((v[0] == 0x00 && v[1] < 0x80) || (v[0] == 0xff && v[1] >= 0x80))) {
        der_note(c, content->element,
                 "an INTEGER not in its shortest form (X.690 8.3.2: its first nine bits are "
                 "neither all zero nor all one)");
    }
    return !der_failed(c->record);
}

int der_take_boolean(struct der_cursor *c, unsigned identifier, int *value, const char *missing) {
    struct der_cursor content;
    if (!der_take(c, identifier, &content, missing)) return 0;
    if (content.end - content.at != 1) {
        return der_fail_at(
            c, content.element,
            "a BOOLEAN of other than one octet (X.690 8.2.1: a BOOLEAN is one octet)");
    }
    *value = *content.at != 0;
    if (*content.at != 0x00 && *content.at != 0xff) {
        der_note(c, content.element,
                 "a BOOLEAN other than 00 and ff, read as TRUE (X.690 8.2.2; DER writes TRUE as "
                 "ff, 11.1)");
    }
    return !der_failed(c->record);
}

int der_take_default_false(struct der_cursor *c, unsigned identifier, int *value) {
    const unsigned char *element = c->at;
    *value = 0;
    if (!der_peek(c, identifier)) return !der_failed(c->record);
    if (!der_take_boolean(c, identifier, value, NULL)) return 0;
    if (*value == 0) {
        der_note(c, element,
                 "a DEFAULT value encoded: FALSE (X.690 11.5: DER leaves out a value equal to its "
                 "DEFAULT)");
    }
    return !der_failed(c->record);
}

int der_is_oid(const struct der_cursor *c, const unsigned char *oid, size_t length) {
    return (size_t)(c->end - c->at) == length && memcmp(c->at, oid, length) == 0;
}

int der_end(struct der_cursor *c, const char *extra) {
    if (der_failed(c->record)) return 0;
    return c->at == c->end ? 1 : der_fail(c, extra);
}

/* ---- every header, at every depth ---- */

/* What DER says of the form of universal types (X.690 10.2, 8.9, 8.11). */
static const char *form_error(const struct der_tlv *t) {
    if ((t->identifier & DER_CLASS) != DER_UNIVERSAL) return NULL;
    if (t->number == DER_END_OF_CONTENTS) return "an end-of-contents marker";
    switch (t->identifier) {
        case DER_SEQUENCE & ~DER_CONSTRUCTED:
        case DER_SET & ~DER_CONSTRUCTED: return "a SEQUENCE or SET in the primitive form";
        case DER_SEQUENCE:
        case DER_SET:
        case DER_EXTERNAL:
        case DER_EMBEDDED_PDV: return NULL;
        default:
            return (t->identifier & DER_CONSTRUCTED) != 0
                       ? "a string or simple type in the constructed form"
                       : NULL;
    }
}

/* The element at start that der_read refused, read again as BER into *t,
 * its form noted; NULL, or why it is none. The tree check's own element and
 * position are not handed here, so that they stay out of memory. */
static const char *read_ber(struct der_cursor *c, const unsigned char *start,
                            const unsigned char *end, struct der_tlv *t) {
    const unsigned char *at = start;
    const char *ber;
    const char *why = der_read_ber(&at, end, t, &ber);
    if (why == NULL) der_note(c, start, ber);
    return why;
}

/* Walks the elements inside the one element c holds without recursion:
 * for each open constructed one, ends[] holds where its content ends, and a
 * bit of `indefinite` whether its end-of-contents octets follow. */
int der_check(struct der_cursor *c) {
    struct der_cursor one = *c;
    struct der_tlv t;
    if (!der_take_element(&one, &t, "an element is missing")) return 0;
    if (!der_end(&one, "bytes after the end of the element")) return 0;
    const unsigned char *ends[DER_MAX_DEPTH + 1];
    uint64_t indefinite = 0; /* bit n: level n is of an indefinite length */
    const unsigned char *at = c->at;
    int open = 0;
    ends[0] = one.at;
    for (;;) {
        if (at == ends[open]) {
            if (open == 0) return 1;
            if (indefinite >> open & 1) {
                indefinite &= ~((uint64_t)1 << open);
                at += 2;
            }
            open--;
            continue;
        }
        const unsigned char *start = at;
        const char *why = read_element(&at, ends[open], &t);
        if (why != NULL) {
            struct der_tlv ber;
            why = read_ber(c, start, ends[open], &ber);
            if (why == NULL) {
                t = ber;
                at = t.content + t.length + t.trailer;
            }
        }
        if (why == NULL) why = form_error(&t);
        if (why == NULL && (t.identifier & DER_CONSTRUCTED) != 0) {
            if (open == DER_MAX_DEPTH) {
                why = "elements nested too deeply";
            } else {
                ends[++open] = t.content + t.length;
                if (t.trailer != 0) indefinite |= (uint64_t)1 << open;
                at = t.content;
            }
        }
        if (why != NULL) return der_fail_at(c, start, why);
    }
}
