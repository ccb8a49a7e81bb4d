/*
 * bitnames show: the named-bit fields of the certificates, requests and CRLs
 * in files (PEM, any number of blocks, or one DER object), as lines for
 * people or as JSON Lines.
 */
#ifndef BITNAMES_TOOL_SHOW_H
#define BITNAMES_TOOL_SHOW_H

#ifdef __cplusplus
extern "C" {
#endif

struct show_options {
    int json;   /* JSON Lines, one object per certificate, request or CRL */
    int strict; /* values DER would not have are refused */
};

/*
 * Reads each of the argc paths of argv ("-", or no path at all, being
 * standard input) and writes what it finds to standard output; every bad
 * file, object or field is reported on standard error as
 * "bitnames: WHERE: what is wrong" and the rest still read. Returns the exit
 * status: 0, 2 when any input was bad, 1 when a read or write failed or
 * memory ran out (which ends the run).
 */
int show_command(int argc, char **argv, const struct show_options *o);

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_TOOL_SHOW_H */
