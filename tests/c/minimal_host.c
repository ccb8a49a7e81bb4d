/* Bits 0 to 31 in one word; a fixed 256-byte stream. */
#include "minimal_host.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Bit n is worth 1 << n, so bit 0 is the least significant, the reverse of the order within an
   octet. An unsigned long has at least 32 bits, enough for bits 0 to 31. */
struct asn1_string_st {
    unsigned long bits;
};

struct bio_st {
    char text[256];
    size_t length;
};

ASN1_BIT_STRING *ASN1_BIT_STRING_new(void) { return calloc(1, sizeof(ASN1_BIT_STRING)); }
void ASN1_BIT_STRING_free(ASN1_BIT_STRING *bs) { free(bs); }
BIO *BIO_new_mem(void) { return calloc(1, sizeof(BIO)); }
void BIO_free(BIO *out) { free(out); }

int BIO_mem_contents(const BIO *out, const char **data, size_t *length) {
    *data = out->text;
    *length = out->length;
    return 1;
}

/* The range is tested before the shift, because shifting by a negative or too large count is
   undefined. */
int ASN1_BIT_STRING_get_bit(const ASN1_BIT_STRING *bs, int n) {
    return n >= 0 && n < 32 && (bs->bits >> n & 1u) != 0;
}

int ASN1_BIT_STRING_set_bit(ASN1_BIT_STRING *bs, int n, int value) {
    if (n < 0 || n >= 32) return 0;
    if (value)
        bs->bits |= 1ul << n;
    else
        bs->bits &= ~(1ul << n);
    return 1;
}

/* Text that does not fit is refused whole. At least one byte stays unused, so the zeros from
   calloc keep the text terminated and the subtraction cannot wrap. */
static int append(BIO *out, const char *s, size_t n) {
    if (out == NULL || n >= sizeof out->text - out->length) return -1;
    memcpy(out->text + out->length, s, n);
    out->length += n;
    return (int)n;
}

int BIO_printf(BIO *out, const char *format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    /* args is started just above; clang-tidy 14's analyzer loses track of
     * va_start here depending on the headers in front of it. */
    /* NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized) */
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    /* vsnprintf returns the length it wanted to write, so a result of 256 or more means the text
       was cut, and nothing is appended. */
    return n < 0 || (size_t)n >= sizeof buffer ? -1 : append(out, buffer, (size_t)n);
}

int BIO_puts(BIO *out, const char *s) { return append(out, s, strlen(s)); }
