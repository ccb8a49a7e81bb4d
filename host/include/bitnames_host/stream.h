/*
 * The stand-in host's output streams, beside BIO_printf and BIO_puts
 * declared in bio.h.
 *
 * A memory stream collects what is written so that the caller can read it
 * back; it may be given a cap, past which writes fail. A file stream writes
 * through to a C FILE. A null stream discards.
 *
 * Writes to a memory or null stream are whole or not at all: a write that
 * fails returns -1 and leaves what the stream held before intact. A write may
 * take its bytes from the stream's own contents (from BIO_mem_contents).
 *
 * A file stream hands each write to the FILE at once, in one stdio call. The
 * FILE buffers, so a failure may surface only at a later write or flush:
 * once any write or flush of the stream has failed, that call and every
 * later write and BIO_flush return -1, until the stream is freed, as stdio's
 * error indicator does. A write that ends the FILE's error-free run (a full
 * disk, a file-size limit) may have reached the file in part: for a file,
 * "whole or not at all" cannot hold, but the failure is always reported.
 * Call BIO_flush before trusting that everything reached the file.
 *
 * NULL: every function here refuses a NULL stream with its failure result
 * (-1 from writes and BIO_flush, 0 from the others; BIO_free does nothing),
 * and BIO_puts and BIO_printf refuse a NULL string or format with -1.
 *
 * Threads: a stream is not locked, so calls on one stream must be ordered by
 * the callers; distinct streams may be used from distinct threads. Several
 * file streams over one FILE may be used from several threads, and each
 * write reaches the FILE whole, since stdio locks the FILE for each call; a
 * named-bit listing, though, is several writes, and two threads' listings
 * may interleave. To keep a line whole, hold the FILE's lock around it:
 * flockfile(fp); ASN1_BIT_STRING_name_print(out, ...); funlockfile(fp);
 * (stdio's lock is recursive, so the writes inside still take it).
 */
#ifndef BITNAMES_HOST_STREAM_H
#define BITNAMES_HOST_STREAM_H

#include <stddef.h>
#include <stdio.h>

#include "bio.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new empty memory stream with no cap, owned by the caller; NULL when out
 * of memory. */
BIO *BIO_new_mem(void);

/*
 * A new stream that writes to fp, which stays the caller's and must outlive
 * the stream; freeing the stream neither flushes nor closes fp. NULL when fp
 * is NULL or memory runs out.
 */
BIO *BIO_new_fp(FILE *fp);

/* A new stream that accepts every write and keeps nothing; NULL when out of
 * memory. */
BIO *BIO_new_null(void);

/* Releases out and what it holds; NULL is allowed. */
void BIO_free(BIO *out);

/*
 * Limits the memory stream out to cap bytes in all: a write that would take
 * it past cap fails. A cap of 0 rejects every non-empty write. Returns 1, or
 * 0 when out is not a memory stream or already holds more than cap bytes.
 */
int BIO_set_mem_cap(BIO *out, size_t cap);

/*
 * Empties the memory stream out, keeping its cap. Up to 64 KiB of its memory
 * is kept, so that later writes up to the size it had reached allocate
 * nothing; a larger buffer is released, so that one huge write does not pin
 * its memory after a reset. Returns 1, or 0 when out is not a memory stream.
 */
int BIO_reset(BIO *out);

/*
 * Makes a file stream pass what its FILE buffers on to the file (fflush).
 * Returns 1 when this flush and every earlier write of the stream succeeded,
 * -1 otherwise. Memory and null streams hold nothing back: 1.
 */
int BIO_flush(BIO *out);

/*
 * Sets *data and *length to what the memory stream out holds (not
 * NUL-terminated, borrowed until out is next written, reset or freed).
 * Returns 1, or 0 when out is not a memory stream or data or length is NULL.
 */
int BIO_mem_contents(const BIO *out, const char **data, size_t *length);

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_HOST_STREAM_H */
