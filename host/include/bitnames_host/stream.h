/*
 * The stand-in host's output streams: creation, release and the calls that
 * only the stand-in has, and the stand-in's BIO_printf and BIO_puts,
 * declared in bio.h and described here.
 *
 * Three kinds of stream:
 * - A memory stream collects what is written so that the caller can read it
 *   back; it may be given a cap, past which writes are refused. It grows
 *   geometrically, so that n bytes written in any pieces cost a number of
 *   allocations that grows with the logarithm of n, and once a stream has
 *   held a listing, resetting it and writing such a listing again allocates
 *   nothing.
 * - A file stream writes through to a C FILE.
 * - A null stream accepts every write, keeps nothing and allocates nothing.
 *
 * Whole or refused: a write to a memory or null stream is made whole, or is
 * refused (-1) and leaves what the stream held intact; a write refused for
 * want of memory writes nothing, on any stream (and fails a file stream, as
 * below). A write may take its bytes from the stream's own contents (from
 * BIO_mem_contents).
 *
 * File streams and failure: each write reaches the FILE whole, under the
 * FILE's lock. The FILE buffers, so a failure may surface only at a later
 * write or flush. Once any write or flush of the stream has failed (the
 * FILE refused bytes, its error indicator is set, or memory ran out), that
 * call and every later write and BIO_flush return -1 and write nothing,
 * until the stream is freed, as stdio's error indicator does; so nothing
 * reported as written is lost without a -1 after it. A write that ends the
 * FILE's error-free run (a full disk, a file-size limit) may have reached
 * the file in part: for a file, "whole or refused" cannot hold, but the
 * failure is always reported. Call BIO_flush before trusting that
 * everything reached the file.
 *
 * Threads: a stream is not locked, so calls on one stream must be ordered by
 * the callers; distinct streams may be used from distinct threads. Several
 * file streams over one FILE may be used from several threads, and each
 * write reaches the FILE whole; a named-bit listing, though, is several
 * writes, and two threads' listings may interleave. To keep a line whole,
 * hold the FILE's lock around it:
 * flockfile(fp); ASN1_BIT_STRING_name_print(out, ...); funlockfile(fp);
 * (stdio's lock is recursive, so the writes inside still take it).
 *
 * Each declaration below says what it does, its arguments, its result, who
 * owns what, and what threads may do, in that order; "ordered" means the
 * rule above.
 */
#ifndef BITNAMES_HOST_STREAM_H
#define BITNAMES_HOST_STREAM_H

#include <stddef.h>
#include <stdio.h>

#include "bio.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Makes a memory stream.
 *
 * Behaviour: the stream starts empty, with no cap.
 *
 * Arguments: none.
 *
 * Result: the new stream, or NULL when memory runs out.
 *
 * Ownership: the caller owns the stream and releases it with BIO_free.
 *
 * Threads: any thread may make streams.
 */
BIO *BIO_new_mem(void);

/*
 * Makes a file stream.
 *
 * Behaviour: the stream writes through to fp.
 *
 * Arguments: fp must be open for writing; NULL is refused.
 *
 * Result: the new stream, or NULL when fp is NULL or memory runs out.
 *
 * Ownership: fp stays the caller's and must outlive the stream; freeing the
 * stream neither flushes nor closes it. The caller owns the stream and
 * releases it with BIO_free.
 *
 * Threads: any thread may make streams, several over one FILE too.
 */
BIO *BIO_new_fp(FILE *fp);

/*
 * Makes a null stream.
 *
 * Behaviour: the stream accepts every write and keeps nothing.
 *
 * Arguments: none.
 *
 * Result: the new stream, or NULL when memory runs out.
 *
 * Ownership: the caller owns the stream and releases it with BIO_free.
 *
 * Threads: any thread may make streams.
 */
BIO *BIO_new_null(void);

/*
 * Releases a stream.
 *
 * Behaviour: frees out and what it holds; a file stream's FILE is neither
 * flushed nor closed.
 *
 * Arguments: NULL is allowed and does nothing.
 *
 * Result: none.
 *
 * Ownership: takes out back; it and what BIO_mem_contents gave are invalid
 * after.
 *
 * Threads: no other call may be using out.
 */
void BIO_free(BIO *out);

/*
 * Caps a memory stream.
 *
 * Behaviour: limits out to cap bytes in all: a write that would take it
 * past cap is refused whole, before anything is allocated for it. A cap of
 * 0 refuses every non-empty write. The cap may be raised or lowered, not
 * below what the stream holds.
 *
 * Arguments: out must be a memory stream.
 *
 * Result: 1; 0, changing nothing, when out is NULL or not a memory stream,
 * or already holds more than cap bytes.
 *
 * Ownership: out is borrowed for the call.
 *
 * Threads: ordered with the stream's other calls.
 */
int BIO_set_mem_cap(BIO *out, size_t cap);

/*
 * Empties a memory stream.
 *
 * Behaviour: drops what out holds and keeps its cap. A buffer up to a fixed
 * size, far above a listing's, is kept, so that writing as much again
 * allocates nothing; a larger one is released, so that one huge write does
 * not pin its memory after a reset.
 *
 * Arguments: out must be a memory stream.
 *
 * Result: 1; 0 when out is NULL or not a memory stream.
 *
 * Ownership: out is borrowed for the call; what BIO_mem_contents gave is
 * invalid after it.
 *
 * Threads: ordered with the stream's other calls.
 */
int BIO_reset(BIO *out);

/*
 * Passes what a file stream's FILE buffers on to the file.
 *
 * Behaviour: calls fflush on the FILE of a file stream; a flush that fails
 * fails the stream. Memory and null streams hold nothing back.
 *
 * Arguments: NULL is refused.
 *
 * Result: 1 when this flush and every earlier write of the stream
 * succeeded, -1 otherwise; 1 for memory and null streams.
 *
 * Ownership: out is borrowed for the call.
 *
 * Threads: ordered with the stream's other calls.
 */
int BIO_flush(BIO *out);

/*
 * What a memory stream holds.
 *
 * Behaviour: sets *data and *length to the bytes out holds, in the order
 * they were written.
 *
 * Arguments: out must be a memory stream; data and length must not be
 * NULL.
 *
 * Result: 1; 0, setting nothing, when out is NULL or not a memory stream or
 * data or length is NULL.
 *
 * Ownership: the bytes stay the stream's, are not NUL-terminated, and are
 * borrowed until out is next written, reset or freed. *data is never NULL,
 * also for an empty stream, so it may be handed to memcpy as it is.
 *
 * Threads: reads; ordered with the stream's writes.
 */
int BIO_mem_contents(const BIO *out, const char **data, size_t *length);

/*
 * (Declared in bio.h.) Writes formatted text.
 *
 * Behaviour: writes what format and its arguments give, with printf's
 * meaning, formatted by vsnprintf, as one write (whole or refused, as
 * above). Padding alone (the format "%*s" with an empty string, as a
 * listing indents) is written directly, with the same bytes and results, so
 * that a huge width on a capped or null stream costs nothing.
 *
 * Arguments: a NULL out or format is refused.
 *
 * Result: the number of bytes written, or -1 when the write is refused or
 * fails, or the text is longer than an int can count.
 *
 * Ownership: everything is borrowed for the call.
 *
 * Threads: ordered with the stream's other calls.
 *
 * int BIO_printf(BIO *out, const char *format, ...);
 */

/*
 * (Declared in bio.h.) Writes a string.
 *
 * Behaviour: writes s without its NUL as one write (whole or refused, as
 * above).
 *
 * Arguments: a NULL out or s is refused; s may point into the stream's own
 * contents.
 *
 * Result: the number of bytes written, or -1 when the write is refused or
 * fails, or s is longer than an int can count.
 *
 * Ownership: everything is borrowed for the call.
 *
 * Threads: ordered with the stream's other calls.
 *
 * int BIO_puts(BIO *out, const char *s);
 */

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_HOST_STREAM_H */
