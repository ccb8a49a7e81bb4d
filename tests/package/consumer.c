/* A program built against an installed copy of the library. */
#include <stdio.h>

#include "asn1.h"
#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"

/* Sets one named bit in a new bit string and prints its names to stdout, exiting with 0 only when
   both calls return 1; a failed set skips the print. */
static BIT_STRING_BITNAME table[] = {
    {1, "One", "one"},
    {-1, NULL, NULL},
};

int main(void) {
    char name[] = "one";
    ASN1_BIT_STRING *bs = ASN1_BIT_STRING_new();
    BIO *out = BIO_new_fp(stdout);
    if (bs == NULL || out == NULL) return 1;
    int ok = ASN1_BIT_STRING_set_asc(bs, name, 1, table) == 1 &&
             ASN1_BIT_STRING_name_print(out, bs, table, 0) == 1;
    BIO_free(out);
    ASN1_BIT_STRING_free(bs);
    return ok ? 0 : 1;
}
