/*
 * The X.509 tables as a C program sees them: declared by
 * bitnames/x509_tables.h and handed to the module without a cast. Each table
 * is compared row by row with its rows written out below, each of its names
 * must find its own row's bit, a printing table must name each bit once, and
 * a listing of every named bit must give the printing names in order.
 * With the argument "rows", it prints every row instead, one a line (table,
 * bit, short name, long name, separated by tabs), for tables_peer.py.
 */
#include <stdio.h>
#include <string.h>

#include "asn1.h"
#include "bitnames/x509_tables.h"
#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"

struct row {
    int bitnum;
    const char *lname, *sname;
};

static const struct row key_usage[] = {
    {0, "Digital Signature", "digitalSignature"},
    {1, "Content Commitment", "contentCommitment"},
    {2, "Key Encipherment", "keyEncipherment"},
    {3, "Data Encipherment", "dataEncipherment"},
    {4, "Key Agreement", "keyAgreement"},
    {5, "Certificate Sign", "keyCertSign"},
    {6, "CRL Sign", "cRLSign"},
    {7, "Encipher Only", "encipherOnly"},
    {8, "Decipher Only", "decipherOnly"},
    {-1, NULL, NULL},
};
static const struct row key_usage_older[] = {
    {1, "Non Repudiation", "nonRepudiation"},
    {-1, NULL, NULL},
};
static const struct row crl_reasons[] = {
    {0, "Unused", "unused"},
    {1, "Key Compromise", "keyCompromise"},
    {2, "CA Compromise", "cACompromise"},
    {3, "Affiliation Changed", "affiliationChanged"},
    {4, "Superseded", "superseded"},
    {5, "Cessation Of Operation", "cessationOfOperation"},
    {6, "Certificate Hold", "certificateHold"},
    {7, "Privilege Withdrawn", "privilegeWithdrawn"},
    {8, "AA Compromise", "aACompromise"},
    {-1, NULL, NULL},
};
static const struct row cert_type[] = {
    {0, "SSL Client", "sslClient"},
    {1, "SSL Server", "sslServer"},
    {2, "S/MIME", "smime"},
    {3, "Object Signing", "objectSigning"},
    {4, "Reserved", "reserved"},
    {5, "SSL CA", "sslCA"},
    {6, "S/MIME CA", "smimeCA"},
    {7, "Object Signing CA", "objectSigningCA"},
    {-1, NULL, NULL},
};
static const struct row cert_type_aliases[] = {
    {2, "Email", "email"},
    {6, "Email CA", "emailCA"},
    {-1, NULL, NULL},
};
static const struct row none[] = {{-1, NULL, NULL}};

static const struct {
    const char *name;
    BIT_STRING_BITNAME *tbl;
    const struct row *printing; /* the rows of the printing table */
    const struct row *added;    /* the rows a lookup table adds after them */
} tables[] = {
    {"bitnames_key_usage", bitnames_key_usage, key_usage, none},
    {"bitnames_key_usage_lookup", bitnames_key_usage_lookup, key_usage, key_usage_older},
    {"bitnames_crl_reasons", bitnames_crl_reasons, crl_reasons, none},
    {"bitnames_cert_type", bitnames_cert_type, cert_type, none},
    {"bitnames_cert_type_lookup", bitnames_cert_type_lookup, cert_type, cert_type_aliases},
};

static int failures;

static void fail(const char *table, const char *what, const char *detail) {
    fprintf(stderr, "FAILED: %s: %s: %s\n", table, what, detail);
    failures++;
}

static int same(const char *a, const char *b) {
    return (a == NULL && b == NULL) || (a != NULL && b != NULL && strcmp(a, b) == 0);
}

/* The entries of tbl from *at on are exactly rows; *at ends past them. */
static void compare_rows(const char *table, const BIT_STRING_BITNAME *tbl, size_t *at,
                         const struct row *rows) {
    for (const struct row *r = rows; r->lname != NULL; r++, (*at)++) {
        const BIT_STRING_BITNAME *e = &tbl[*at];
        if (e->lname == NULL) {
            fail(table, "ends before the row", r->lname);
            return;
        }
        if (e->bitnum != r->bitnum || !same(e->lname, r->lname) || !same(e->sname, r->sname)) {
            fail(table, "differs at the row", r->lname);
        }
    }
}

/* The bit that the module finds for name in tbl. */
static int lookup(const char *name, BIT_STRING_BITNAME *tbl) {
    char copy[64];
    snprintf(copy, sizeof copy, "%s", name);
    return ASN1_BIT_STRING_num_asc(copy, tbl);
}

/* name_print over a bit string with every bit of rows set gives their long
 * names, in order, once each. */
static void check_listing(const char *table, BIT_STRING_BITNAME *tbl, const struct row *rows) {
    char expected[512];
    size_t used = (size_t)snprintf(expected, sizeof expected, "  ");
    ASN1_BIT_STRING *bs = ASN1_BIT_STRING_new();
    BIO *out = BIO_new_mem();
    if (bs == NULL || out == NULL) {
        fail(table, "out of memory", "no bit string or stream");
    } else {
        for (const struct row *r = rows; r->lname != NULL && used < sizeof expected; r++) {
            used += (size_t)snprintf(expected + used, sizeof expected - used, "%s%s",
                                     r == rows ? "" : ", ", r->lname);
            ASN1_BIT_STRING_set_bit(bs, r->bitnum, 1);
        }
        if (used < sizeof expected) snprintf(expected + used, sizeof expected - used, "\n");
        const char *text = NULL;
        size_t length = 0;
        ASN1_BIT_STRING_name_print(out, bs, tbl, 2);
        BIO_mem_contents(out, &text, &length);
        if (length != strlen(expected) || memcmp(text, expected, length) != 0) {
            fail(table, "listing of every bit is not", expected);
        }
    }
    BIO_free(out);
    ASN1_BIT_STRING_free(bs);
}

static int print_rows(void) {
    for (size_t t = 0; t < sizeof tables / sizeof tables[0]; t++) {
        for (const BIT_STRING_BITNAME *e = tables[t].tbl; e->lname != NULL; e++) {
            printf("%s\t%d\t%s\t%s\n", tables[t].name, e->bitnum, e->sname, e->lname);
        }
    }
    return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
}

int main(int argc, char **argv) {
    if (argc == 2 && strcmp(argv[1], "rows") == 0) return print_rows();
    for (size_t t = 0; t < sizeof tables / sizeof tables[0]; t++) {
        const char *table = tables[t].name;
        BIT_STRING_BITNAME *tbl = tables[t].tbl;
        size_t at = 0;
        compare_rows(table, tbl, &at, tables[t].printing);
        compare_rows(table, tbl, &at, tables[t].added);
        if (tbl[at].lname != NULL) fail(table, "has a row more", tbl[at].lname);

        /* Each name finds its own row's bit: no earlier row holds it. */
        for (const BIT_STRING_BITNAME *e = tbl; e->lname != NULL; e++) {
            if (lookup(e->lname, tbl) != e->bitnum)
                fail(table, "long name finds another bit", e->lname);
            if (lookup(e->sname, tbl) != e->bitnum)
                fail(table, "short name finds another bit", e->sname);
        }
        if (tables[t].added == none) {
            for (const BIT_STRING_BITNAME *e = tbl; e->lname != NULL; e++) {
                for (const BIT_STRING_BITNAME *f = tbl; f != e; f++) {
                    if (f->bitnum == e->bitnum) fail(table, "names a bit twice", e->lname);
                }
            }
            check_listing(table, tbl, tables[t].printing);
        }
    }
    if (failures == 0) puts("X.509 tables: all checks passed");
    return failures == 0 ? 0 : 1;
}
