/*
 * The host library's output stream, as far as the named-bit listing uses it.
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
 * Provided by the host library. Writes the text that format and its
 * arguments produce, with printf's meaning of the format. Returns the number
 * of bytes written, or -1 when the write fails.
 */
int BIO_printf(BIO *out, const char *format, ...) BITNAMES_PRINTF_FORMAT(2, 3);

/*
 * Provided by the host library. Writes the NUL-terminated string s. Returns
 * the number of bytes written, or -1 when the write fails.
 */
int BIO_puts(BIO *out, const char *s);

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_BIO_H */
