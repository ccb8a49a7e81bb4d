/*
 * What the tool shows of an object, as text: dotted OIDs, hex, and the
 * labels of kinds and fields (names are name_string.h's). The writers
 * append to a text (text/text.h); display_hex returns 1, or 0 when memory
 * ran out (then or before), as text_append does, and display_oid says
 * instead whether the OID is DER.
 */
#ifndef BITNAMES_READER_DISPLAY_H
#define BITNAMES_READER_DISPLAY_H

#include <stddef.h>

#include "text/text.h"
#include "x509/x509.h"


/*
 * An OID from its content octets, dotted ("2.5.4.3"; the first octets
 * give two arcs, of which the first is 0, 1 or 2). An arc that does not fit
 * in 64 bits is "?"; octets that end inside an arc add nothing for it.
 * Unlike the others, returns NULL for an OID as DER has it (an arc at
 * least, each in its shortest form, within 64 bits, the last one ended),
 * else why not, a static phrase ("an OID arc with a leading zero"), for a
 * caller that refuses such OIDs; a lack of memory shows in text_failed(t).
 */
const char *display_oid(struct text *t, const unsigned char *oid, size_t length);

/* The octets as lower-case hex, two digits each. */
int display_hex(struct text *t, const unsigned char *octets, size_t length);

/* The field's name as its RFC writes it ("keyUsage", "nsCertType", ...,
 * RFC 3161's "failInfo"). */
const char *x509_field_label(x509_field_name name);

/* The kind as the tool writes it: "certificate", "request", "crl", "pkcs7",
 * "timestamp". */
const char *x509_kind_label(x509_kind kind);


#endif /* BITNAMES_READER_DISPLAY_H */
