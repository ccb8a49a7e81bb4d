/*
 * The tool's commands over BIT STRING values: names, value and list, with
 * what a run of one of them holds.
 */
#ifndef BITNAMES_TOOL_COMMANDS_H
#define BITNAMES_TOOL_COMMANDS_H

#include <stddef.h>

#include "asn1.h"
#include "report.h"
#include "text/text.h"
#include "value/bits.h"
#include "value/content.h"
#include "value/names.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One kind of BIT STRING the tool knows. */
struct bit_type {
    const char *option; /* as -t takes it */
    const char *title;
    BIT_STRING_BITNAME *printing; /* each bit once: listings */
    BIT_STRING_BITNAME *lookup;   /* the printing names, then others read too */
};

/* What a run holds: its options, and buffers reused from value to value. */
struct run {
    const struct bit_type *type;
    enum bitnames_form form; /* how names reads values */
    int der;                 /* value writes the whole encoding */
    int strict;
    int json;
    int interactive; /* standard input is a terminal: answer each line at once */
    struct report report;

    struct name_table names;
    unsigned char named[BITS_MASK_MAX];
    size_t named_length;
    BIO *listing;                        /* a memory stream for ASN1_BIT_STRING_name_print */
    ASN1_BIT_STRING *bits;               /* the named bits of the value being listed */
    unsigned char listed[BITS_MASK_MAX]; /* the named bits that bits holds */
    size_t *name_lengths;                /* of the printing table's long names */
    struct text line, scratch;
    unsigned char *octets;
    size_t octets_capacity;
    /* value's arguments, joined: where each starts and its position */
    const size_t *arg_starts;
    const int *arg_positions;
    int arg_count;
};

/* Prepares r for type; returns 0 when memory ran out (reported). */
int run_start(struct run *r, const struct bit_type *type);
void run_free(struct run *r);

/* The commands, over the operands after the command's name, whose
 * positions in the command line are positions[0..argc). */
void names_command(struct run *r, int argc, char **argv, const int *positions);
void value_command(struct run *r, int argc, char **argv, const int *positions);
void list_command(struct run *r, int argc, char **argv, const int *positions);

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_TOOL_COMMANDS_H */
