// A host whose operations do next to nothing, for timing the module alone:
// get_bit answers from one word, set_bit writes it, and the stream
// operations accept and drop what they are given.
#include <stdarg.h>
#include <stdint.h>

#include "asn1.h"
#include "idle_host.h"

extern "C" {

int ASN1_BIT_STRING_get_bit(const ASN1_BIT_STRING *bs, int n) {
    return n >= 0 && n < 64 && ((bs->bits >> n) & 1) != 0 ? 1 : 0;
}

int ASN1_BIT_STRING_set_bit(ASN1_BIT_STRING *bs, int n, int value) {
    if (n < 0 || n >= 64) return 0;
    const uint64_t mask = uint64_t{1} << n;
    bs->bits = value != 0 ? bs->bits | mask : bs->bits & ~mask;
    return 1;
}

int BIO_printf(BIO *out, const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_end(args);
    ++out->writes;
    return 0;
}

int BIO_puts(BIO *out, const char *s) {
    (void)s;
    ++out->writes;
    return 0;
}

}  // extern "C"
