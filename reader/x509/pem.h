/*
 * A reader of the objects in one file: PEM blocks (RFC 7468, read laxly as
 * to whitespace, line ends and line length) with any text around them, or
 * one DER object that is the whole file.
 *
 * The file is read in chunks and each block decoded as it goes, so memory
 * grows with the largest object, never with the file. Blocks whose label is
 * not one the tool reads (keys, parameters) are passed over unread, and
 * only their labels are kept, for the message of a file that holds nothing
 * else.
 *
 * A reader starts zeroed with `in` set (struct pem_reader r = {.in = fp})
 * and is released with pem_free, which does not close `in`.
 */
#ifndef BITNAMES_READER_PEM_H
#define BITNAMES_READER_PEM_H

#include <stddef.h>
#include <stdio.h>

#include "text/text.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What a block's label says it holds; PEM_DER for a file of DER. */
enum pem_label { PEM_CERTIFICATE, PEM_CRL, PEM_REQUEST, PEM_PKCS7, PEM_DER };

enum pem_result {
    PEM_OBJECT,     /* der[0..der_length) holds the decoded block */
    PEM_BAD,        /* a block that cannot be read: why says so */
    PEM_END,        /* no more blocks */
    PEM_READ_ERROR, /* reading failed: errno says why */
    PEM_NO_MEMORY,
};

enum { PEM_WHY_SIZE = 160 };

struct pem_reader {
    FILE *in;
    /* the result of the last pem_next, valid until the next call */
    enum pem_label label;
    unsigned long line; /* of the BEGIN line; 0 for DER */
    unsigned char *der;
    size_t der_length;
    char why[PEM_WHY_SIZE];
    int empty; /* the file holds no byte at all */
    /* labels passed over, ", "-separated, each once (a few at most) */
    struct text passed;
    /* private */
    unsigned char *chunk;
    size_t chunk_at, chunk_end, der_capacity;
    unsigned long lines_read; /* line feeds consumed */
    int started, eof, read_error, in_der, der_done, ended;
    enum pem_result end; /* what every call returns once ended */
    unsigned passed_count;
    unsigned char base64[256]; /* each byte's digit value, or 0xff */
    char pending[128];         /* a BEGIN line met inside a block, read next */
    size_t pending_length;
};

/* Reads the next block, or the DER object, of the file. After PEM_BAD the
 * next call goes on after the bad block; after PEM_END, PEM_READ_ERROR or
 * PEM_NO_MEMORY every later call returns the same. */
enum pem_result pem_next(struct pem_reader *r);

void pem_free(struct pem_reader *r);

/* The label as PEM writes it ("CERTIFICATE"). */
const char *pem_label_name(enum pem_label label);

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_READER_PEM_H */
