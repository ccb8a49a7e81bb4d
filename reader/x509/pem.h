/*
 * A reader of the objects in one file, so that none is lost: PEM blocks
 * (RFC 7468, read laxly as to whitespace, line ends and line length) with
 * any text around them, and DER objects, a file of them or one among the
 * text. What it meets, in the file's order:
 *
 *   - a block, wherever its BEGIN line stands on its line (what comes before
 *     it is passed over as text between blocks is; blanks may follow the
 *     closing dashes): its DER, or why it cannot be read (PEM_BAD), the rest
 *     of a bad block being passed over to its END line. A block with no END
 *     line is refused, and a BEGIN line met in it starts the next block.
 *     After an END line's dashes, the line is text between blocks.
 *   - a DER object. The file is DER when it starts (after a UTF-8 byte-order
 *     mark, which is skipped) with a SEQUENCE or SET whose header reads,
 *     lengths in BER's forms too, and its first line is not text; or when
 *     it is one BER element, a SEQUENCE or SET, to its last octet, whatever
 *     its first line (a short object's, `30 0a` and ten octets, is "0"). A
 *     first line of text makes no other file DER. A DER file holds DER
 *     objects one after another, for as long as one starts so where the
 *     last ended, or the rest of the file is one such element (one that is
 *     none is given all the octets to the file's end, for the caller to
 *     refuse); what follows is read as text. Among
 *     text and blocks, a SEQUENCE on a line that is not text from there on,
 *     whose element is all there, is offered as a DER object
 *     (der_among_text), which the caller checks: one it rejects
 *     (pem_reject) is read as text.
 *   - a note (PEM_NOTE) at file level, with its line: bytes between blocks
 *     that are not text (text is UTF-8 without control characters other
 *     than tab, CR and LF), said once between two blocks; an END line with
 *     no BEGIN line.
 *
 * The file is read in chunks into a window that grows only to hold the
 * largest DER object, and each block is decoded as it goes, so memory grows
 * with the largest object, never with the file. Blocks whose label is not
 * one the tool reads (keys, parameters) are passed over unread to their END
 * line, and only their labels are kept, for the message of a file that
 * holds nothing else.
 *
 * A reader starts zeroed with `in` set (struct pem_reader r = {.in = fp})
 * and is released with pem_free, which does not close `in`.
 */
#ifndef BITNAMES_READER_PEM_H
#define BITNAMES_READER_PEM_H

#include <stddef.h>
#include <stdio.h>

#include "text/text.h"


/* What a block's label says it holds; PEM_DER for a DER object. */
enum pem_label { PEM_CERTIFICATE, PEM_CRL, PEM_REQUEST, PEM_PKCS7, PEM_DER };

enum pem_result {
    PEM_OBJECT,     /* der[0..der_length) holds the decoded block or the DER object */
    PEM_BAD,        /* a block that cannot be read: why says so */
    PEM_NOTE,       /* a note about the file at `line`: why says it */
    PEM_END,        /* no more blocks */
    PEM_READ_ERROR, /* reading failed: errno says why */
    PEM_NO_MEMORY,
};

enum { PEM_WHY_SIZE = 160, PEM_LABEL_SIZE = 65 /* 64 bytes and a NUL */ };

struct pem_reader {
    FILE *in;
    /* the result of the last pem_next, valid until the next call */
    enum pem_label label;
    char label_text[PEM_LABEL_SIZE]; /* a block's label as its BEGIN line has it; "" for DER */
    /* of the BEGIN line, of a DER object among text, or of a note; 0 for
     * the objects of a DER file */
    unsigned long line;
    unsigned char *der;
    size_t der_length;
    int der_among_text; /* a DER object offered among text (pem_reject) */
    char why[PEM_WHY_SIZE];
    int empty; /* the file holds no byte at all */
    /* labels passed over, ", "-separated, each once (a few at most) */
    struct text passed;
    /* private */
    unsigned char *chunk; /* the window: the file's octets from chunk_at to chunk_end */
    size_t chunk_at, chunk_end, chunk_capacity, der_capacity;
    unsigned long lines_read; /* line feeds consumed */
    int started, eof, read_error, out_of_memory, ended;
    int in_der_file;     /* DER objects follow one another from the file's start */
    size_t der_offered;  /* octets of the DER object last given, still in the window */
    int rejected;        /* pem_reject was called on it */
    int noted_binary;    /* bytes that are not text were noted since the last block */
    enum pem_result end; /* what every call returns once ended */
    unsigned passed_count;
    /* a BEGIN line met where another block's END line belonged, read next */
    char pending_label[PEM_LABEL_SIZE];
    unsigned long pending_line; /* 0 for none */
    unsigned char base64[256];  /* each byte's digit value, or 0xff */
};

/* Reads the next block, DER object or note of the file. After PEM_BAD the
 * next call goes on after the bad block; after PEM_END, PEM_READ_ERROR or
 * PEM_NO_MEMORY every later call returns the same. */
enum pem_result pem_next(struct pem_reader *r);

/* Says that the DER object just given among text (der_among_text) is none:
 * its octets are read again as text by the next pem_next. */
void pem_reject(struct pem_reader *r);

void pem_free(struct pem_reader *r);


#endif /* BITNAMES_READER_PEM_H */
