/*
 * A C11 program that uses the library through its public headers only and
 * is linked by the C compiler: no C++ runtime may be needed. Built twice: over
 * the stand-in host, and over the minimal host in minimal_host.c.
 */
#include <stdio.h>
#include <string.h>

#include "asn1.h"

#ifdef WITH_STAND_IN_HOST
#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"
#else
#include "minimal_host.h"
#endif

/* The row without names ends the table. */
static BIT_STRING_BITNAME table[] = {
    {0, "Zero", "zero"},
    {9, "Nine", "nine"},
    {-1, NULL, NULL},
};

static int failures;

/* Counts a failure and goes on, so that one run reports as many as it can; main turns the count
   into the exit status. */
static void expect(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        failures++;
    }
}

int main(void) {
    char nine[] = "nine", zero[] = "Zero", unknown[] = "ten";
    expect(ASN1_BIT_STRING_num_asc(nine, table) == 9, "num_asc short name");
    expect(ASN1_BIT_STRING_num_asc(zero, table) == 0, "num_asc long name");
    expect(ASN1_BIT_STRING_num_asc(unknown, table) == -1, "num_asc unknown");
    /* With no bit string, set_asc only tells whether the table knows the name: 1 for nine, 0 for
       ten. */
    expect(ASN1_BIT_STRING_set_asc(NULL, nine, 1, table) == 1, "set_asc name check");
    expect(ASN1_BIT_STRING_set_asc(NULL, unknown, 1, table) == 0, "set_asc unknown");

    ASN1_BIT_STRING *bs = ASN1_BIT_STRING_new();
    BIO *out = BIO_new_mem();
    expect(bs != NULL && out != NULL, "host objects created");
    /* Everything below uses both objects, so the program cannot go on without them. */
    if (bs == NULL || out == NULL) return 1;
    /* Nine is set before zero, yet the line expected below starts with Zero: the listing does not
       follow the order of setting. */
    expect(ASN1_BIT_STRING_set_asc(bs, nine, 1, table) == 1, "set_asc nine");
    expect(ASN1_BIT_STRING_set_asc(bs, zero, 1, table) == 1, "set_asc zero");
    expect(ASN1_BIT_STRING_get_bit(bs, 9) == 1, "bit 9 set");
    expect(ASN1_BIT_STRING_name_print(out, bs, table, 2) == 1, "name_print result");

    const char *text = NULL;
    size_t length = 0;
    BIO_mem_contents(out, &text, &length);
    static const char line[] = "  Zero, Nine\n";
    /* The lengths are compared first, so memcmp reads no further than the text that the stream
       holds. */
    expect(length == strlen(line) && memcmp(text, line, length) == 0, "name_print line");
#ifdef WITH_STAND_IN_HOST
    /* Bit 9 is in octet 9 / 8 = 1, at 0x80 >> 1 = 0x40. */
    expect(ASN1_BIT_STRING_length(bs) == 2 && ASN1_BIT_STRING_octets(bs)[1] == 0x40,
           "stand-in octets");
    ASN1_BIT_STRING_free(ASN1_BIT_STRING_from_octets(NULL, 0));
    /* stdout must outlive this stream, as the closing message is still to be printed on it. */
    BIO_free(BIO_new_fp(stdout));
    /* The cap equals what the stream already holds, so even one more character must be refused. */
    expect(BIO_set_mem_cap(out, length) == 1 && BIO_puts(out, "x") == -1, "stand-in cap");
#endif
    BIO_free(out);
    ASN1_BIT_STRING_free(bs);
    if (failures == 0) puts("C program: all checks passed");
    return failures == 0 ? 0 : 1;
}
