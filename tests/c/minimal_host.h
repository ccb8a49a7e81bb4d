/* A host written in C that provides just what the module calls, to show the
 * module links against any host and not only the stand-in. */
#ifndef MINIMAL_HOST_H
#define MINIMAL_HOST_H

#include <stddef.h>

#include "asn1.h"

ASN1_BIT_STRING *ASN1_BIT_STRING_new(void);
void ASN1_BIT_STRING_free(ASN1_BIT_STRING *bs);
BIO *BIO_new_mem(void);
void BIO_free(BIO *out);
int BIO_mem_contents(const BIO *out, const char **data, size_t *length);

#endif
