/*
 * The host library's output stream, as far as the named-bit listing uses it.
 * Both functions are provided by the host; their declarations follow the
 * shape of asn1.h's.
 */
#ifndef BITNAMES_BIO_H
#define BITNAMES_BIO_H

#ifdef __cplusplus
extern "C" {
#endif

/* The host library's output stream; its layout belongs to the host. */
typedef struct bio_st BIO;

#if defined(__GNUC__) || defined(__clang__)
#define BITNAMES_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define BITNAMES_PRINTF_FORMAT(fmt, args)
#endif

/*
 * Provided by the host library: writes formatted text.
 *
 * Behaviour: writes the text that format and its arguments produce, with
 * printf's meaning of the format.
 *
 * Arguments: what a NULL out or format does is the host's.
 *
 * Result: the number of bytes written, or -1 when the write fails.
 *
 * Ownership: out, format and the arguments are borrowed for the call.
 *
 * Threads: the host's.
 */
int BIO_printf(BIO *out, const char *format, ...) BITNAMES_PRINTF_FORMAT(2, 3);

/*
 * Provided by the host library: writes a string.
 *
 * Behaviour: writes the NUL-terminated string s, without its NUL.
 *
 * Arguments: what a NULL out or s does is the host's.
 *
 * Result: the number of bytes written, or -1 when the write fails.
 *
 * Ownership: out and s are borrowed for the call.
 *
 * Threads: the host's.
 */
int BIO_puts(BIO *out, const char *s);

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_BIO_H */
