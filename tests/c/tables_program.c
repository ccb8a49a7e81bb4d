/*
 * The tables as a C program sees them: declared by bitnames/tables.h (under
 * its first name, bitnames/x509_tables.h) and handed to the module without a
 * cast. Each table is compared row by row with its rows written out below,
 * each of its names must find its own row's bit, a printing table must name
 * each bit once, and a listing of every named bit must give the printing
 * names in order; bitnames_types must describe each type with its tables
 * and size rule. With the argument "rows", it prints every row instead, one
 * a line (table, bit, short name, long name, separated by tabs), for
 * tables_peer.py.
 */
#include <stdio.h>
#include <string.h>

#include "asn1.h"
#include "bitnames/x509_tables.h"
#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"

/* One expected row, kept in a type of its own apart from the tables under test. A null lname ends
   a list, whatever its bitnum. */
struct row {
    int bitnum;
    const char *lname, *sname;
};

/* The bit numbers are written out and not taken from the position, so that lists with gaps or
   second names can have the same form. */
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
/* Bit 1 is already Content Commitment in key_usage. This second name for it belongs to the lookup
   table only, where it comes after all the printing rows. */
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
/* Second names for bits 2 and 6, which cert_type calls S/MIME and S/MIME CA. */
static const struct row cert_type_aliases[] = {
    {2, "Email", "email"},
    {6, "Email CA", "emailCA"},
    {-1, NULL, NULL},
};
/* Written out from the modules named in bitnames/tables.h. */
static const struct row pki_failure_info[] = {
    {0, "Bad Alg", "badAlg"},
    {1, "Bad Message Check", "badMessageCheck"},
    {2, "Bad Request", "badRequest"},
    {3, "Bad Time", "badTime"},
    {4, "Bad Cert Id", "badCertId"},
    {5, "Bad Data Format", "badDataFormat"},
    {6, "Wrong Authority", "wrongAuthority"},
    {7, "Incorrect Data", "incorrectData"},
    {8, "Missing Time Stamp", "missingTimeStamp"},
    {9, "Bad POP", "badPOP"},
    {10, "Cert Revoked", "certRevoked"},
    {11, "Cert Confirmed", "certConfirmed"},
    {12, "Wrong Integrity", "wrongIntegrity"},
    {13, "Bad Recipient Nonce", "badRecipientNonce"},
    {14, "Time Not Available", "timeNotAvailable"},
    {15, "Unaccepted Policy", "unacceptedPolicy"},
    {16, "Unaccepted Extension", "unacceptedExtension"},
    {17, "Add Info Not Available", "addInfoNotAvailable"},
    {18, "Bad Sender Nonce", "badSenderNonce"},
    {19, "Bad Cert Template", "badCertTemplate"},
    {20, "Signer Not Trusted", "signerNotTrusted"},
    {21, "Transaction Id In Use", "transactionIdInUse"},
    {22, "Unsupported Version", "unsupportedVersion"},
    {23, "Not Authorized", "notAuthorized"},
    {24, "System Unavail", "systemUnavail"},
    {25, "System Failure", "systemFailure"},
    {26, "Duplicate Cert Req", "duplicateCertReq"},
    {-1, NULL, NULL},
};
static const struct row class_list[] = {
    {0, "Unmarked", "unmarked"},
    {1, "Unclassified", "unclassified"},
    {2, "Restricted", "restricted"},
    {3, "Confidential", "confidential"},
    {4, "Secret", "secret"},
    {5, "Top Secret", "topSecret"},
    {-1, NULL, NULL},
};
/* Bits 14, 16 to 25 and 29 have no row, while the bits called unused do have one and are listed
   like any other. A row's index is therefore not its bit number from bit 15 on. */
static const struct row kdc_options[] = {
    {0, "Reserved", "reserved"},
    {1, "Forwardable", "forwardable"},
    {2, "Forwarded", "forwarded"},
    {3, "Proxiable", "proxiable"},
    {4, "Proxy", "proxy"},
    {5, "Allow Postdate", "allow-postdate"},
    {6, "Postdated", "postdated"},
    {7, "Unused 7", "unused7"},
    {8, "Renewable", "renewable"},
    {9, "Unused 9", "unused9"},
    {10, "Unused 10", "unused10"},
    {11, "Opt Hardware Auth", "opt-hardware-auth"},
    {12, "Unused 12", "unused12"},
    {13, "Unused 13", "unused13"},
    {15, "Unused 15", "unused15"},
    {26, "Disable Transited Check", "disable-transited-check"},
    {27, "Renewable OK", "renewable-ok"},
    {28, "Enc Tkt In Skey", "enc-tkt-in-skey"},
    {30, "Renew", "renew"},
    {31, "Validate", "validate"},
    {-1, NULL, NULL},
};
static const struct row ticket_flags[] = {
    {0, "Reserved", "reserved"},
    {1, "Forwardable", "forwardable"},
    {2, "Forwarded", "forwarded"},
    {3, "Proxiable", "proxiable"},
    {4, "Proxy", "proxy"},
    {5, "May Postdate", "may-postdate"},
    {6, "Postdated", "postdated"},
    {7, "Invalid", "invalid"},
    {8, "Renewable", "renewable"},
    {9, "Initial", "initial"},
    {10, "Pre Authent", "pre-authent"},
    {11, "HW Authent", "hw-authent"},
    {12, "Transited Policy Checked", "transited-policy-checked"},
    {13, "OK As Delegate", "ok-as-delegate"},
    {-1, NULL, NULL},
};
static const struct row ap_options[] = {
    {0, "Reserved", "reserved"},
    {1, "Use Session Key", "use-session-key"},
    {2, "Mutual Required", "mutual-required"},
    {-1, NULL, NULL},
};
static const struct row cert_policy_flags[] = {
    {0, "Inhibit Policy Mapping", "inhibitPolicyMapping"},
    {1, "Require Explicit Policy", "requireExplicitPolicy"},
    {2, "Inhibit Any Policy", "inhibitAnyPolicy"},
    {-1, NULL, NULL},
};
/* Names belong to their own table: Non Repudiation is bit 9 here but bit 1 in the key usage lookup
   table. */
static const struct row pkcs15_key_usage[] = {
    {0, "Encrypt", "encrypt"}, {1, "Decrypt", "decrypt"},
    {2, "Sign", "sign"},       {3, "Sign Recover", "signRecover"},
    {4, "Wrap", "wrap"},       {5, "Unwrap", "unwrap"},
    {6, "Verify", "verify"},   {7, "Verify Recover", "verifyRecover"},
    {8, "Derive", "derive"},   {9, "Non Repudiation", "nonRepudiation"},
    {-1, NULL, NULL},
};
static const struct row pkcs15_access_flags[] = {
    {0, "Sensitive", "sensitive"},
    {1, "Extractable", "extractable"},
    {2, "Always Sensitive", "alwaysSensitive"},
    {3, "Never Extractable", "neverExtractable"},
    {4, "Local", "local"},
    {-1, NULL, NULL},
};
/* The empty list of added rows. main recognizes a printing table by the address of this array, so
   a table that adds nothing must point here and not to another empty list. */
static const struct row none[] = {{-1, NULL, NULL}};

/* Each table under test must hold the printing rows followed by the added rows and then its end,
   with nothing between or after. A table that is not entered here is neither checked nor printed
   by "rows". */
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
    {"bitnames_pki_failure_info", bitnames_pki_failure_info, pki_failure_info, none},
    {"bitnames_class_list", bitnames_class_list, class_list, none},
    {"bitnames_kdc_options", bitnames_kdc_options, kdc_options, none},
    {"bitnames_ticket_flags", bitnames_ticket_flags, ticket_flags, none},
    {"bitnames_ap_options", bitnames_ap_options, ap_options, none},
    {"bitnames_cert_policy_flags", bitnames_cert_policy_flags, cert_policy_flags, none},
    {"bitnames_pkcs15_key_usage", bitnames_pkcs15_key_usage, pkcs15_key_usage, none},
    {"bitnames_pkcs15_access_flags", bitnames_pkcs15_access_flags, pkcs15_access_flags, none},
};

/* What bitnames_types must hold, in its order. */
static const struct {
    /* The entries are matched by index, so a type inserted in the middle of bitnames_types has to
       be inserted at the same place here. */
    const char *name;
    /* A type without second names uses one table for both, as crl-reasons does; key-usage and
       cert-type have a separate one for lookup. */
    BIT_STRING_BITNAME *printing, *lookup;
    /* 32 for the three types kdc-options, ticket-flags and ap-options, and 0 for the others. */
    size_t min_bits;
} types[] = {
    {"key-usage", bitnames_key_usage, bitnames_key_usage_lookup, 0},
    {"crl-reasons", bitnames_crl_reasons, bitnames_crl_reasons, 0},
    {"cert-type", bitnames_cert_type, bitnames_cert_type_lookup, 0},
    {"pki-failure-info", bitnames_pki_failure_info, bitnames_pki_failure_info, 0},
    {"class-list", bitnames_class_list, bitnames_class_list, 0},
    {"kdc-options", bitnames_kdc_options, bitnames_kdc_options, 32},
    {"ticket-flags", bitnames_ticket_flags, bitnames_ticket_flags, 32},
    {"ap-options", bitnames_ap_options, bitnames_ap_options, 32},
    {"cert-policy-flags", bitnames_cert_policy_flags, bitnames_cert_policy_flags, 0},
    {"pkcs15-key-usage", bitnames_pkcs15_key_usage, bitnames_pkcs15_key_usage, 0},
    {"pkcs15-access-flags", bitnames_pkcs15_access_flags, bitnames_pkcs15_access_flags, 0},
};

static int failures;

/* Reports on stderr and returns, so the checks go on and main fails at the end. In "rows" mode
   stdout carries rows alone. */
static void fail(const char *table, const char *what, const char *detail) {
    fprintf(stderr, "FAILED: %s: %s: %s\n", table, what, detail);
    failures++;
}

/* Two null names are equal, and a null name differs from any string. strcmp sees only non-null
   arguments, since it is undefined for null. */
static int same(const char *a, const char *b) {
    return (a == NULL && b == NULL) || (a != NULL && b != NULL && strcmp(a, b) == 0);
}

/* The entries of tbl from *at on are exactly rows; *at ends past them. */
static void compare_rows(const char *table, const BIT_STRING_BITNAME *tbl, size_t *at,
                         const struct row *rows) {
    /* The position belongs to the caller and is moved with each row, so a second call carries on
       where the first one stopped. A row that differs is reported and passed over, which keeps the
       later rows in step unless a row was inserted or left out. */
    for (const struct row *r = rows; r->lname != NULL; r++, (*at)++) {
        const BIT_STRING_BITNAME *e = &tbl[*at];
        /* The table ended early. Returning with *at still on the end row keeps a further call, and
           the check in main for a row too many, from reading past the table. */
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
    /* The name is handed over in a writable buffer. It has room for 63 characters; a longer name
       would be cut and then not be found, so a table with such names needs a larger buffer. */
    char copy[64];
    snprintf(copy, sizeof copy, "%s", name);
    return ASN1_BIT_STRING_num_asc(copy, tbl);
}

/* name_print over a bit string with every bit of rows set gives their long
 * names, in order, once each. */
static void check_listing(const char *table, BIT_STRING_BITNAME *tbl, const struct row *rows) {
    /* The longest listing, that of pki_failure_info, takes a little under 470 characters. A table
       with more or longer names may need more room. */
    char expected[512];
    /* The two spaces are the indent of 2 that name_print is given below. */
    size_t used = (size_t)snprintf(expected, sizeof expected, "  ");
    ASN1_BIT_STRING *bs = ASN1_BIT_STRING_new();
    BIO *out = BIO_new_mem();
    if (bs == NULL || out == NULL) {
        fail(table, "out of memory", "no bit string or stream");
    } else {
        /* snprintf returns the length it wanted, so used can pass the size of the buffer. The test
           stops the loop before the subtraction could wrap around and give snprintf a huge size. */
        for (const struct row *r = rows; r->lname != NULL && used < sizeof expected; r++) {
            /* The separator goes before each row but the first. For cert_policy_flags the text
               grows from two spaces to "  Inhibit Policy Mapping" and then "  Inhibit Policy
               Mapping, Require Explicit Policy". */
            used += (size_t)snprintf(expected + used, sizeof expected - used, "%s%s",
                                     r == rows ? "" : ", ", r->lname);
            /* Setting the bits in the same pass ties the bit string to the expected text: every
               name written has its bit set. The gaps of kdc_options stay clear. */
            ASN1_BIT_STRING_set_bit(bs, r->bitnum, 1);
        }
        if (used < sizeof expected) snprintf(expected + used, sizeof expected - used, "\n");
        const char *text = NULL;
        size_t length = 0;
        ASN1_BIT_STRING_name_print(out, bs, tbl, 2);
        BIO_mem_contents(out, &text, &length);
        /* The length is compared first, which keeps memcmp within both texts. The text belongs to
           the stream, so the stream is freed only after this. */
        if (length != strlen(expected) || memcmp(text, expected, length) != 0) {
            fail(table, "listing of every bit is not", expected);
        }
    }
    BIO_free(out);
    ASN1_BIT_STRING_free(bs);
}

/* Prints the tables under test, not the expected rows, so the reader of the output gets what the
   library holds. The short name comes before the long one, the reverse of their order in a row. */
static int print_rows(void) {
    for (size_t t = 0; t < sizeof tables / sizeof tables[0]; t++) {
        for (const BIT_STRING_BITNAME *e = tables[t].tbl; e->lname != NULL; e++) {
            printf("%s\t%d\t%s\t%s\n", tables[t].name, e->bitnum, e->sname, e->lname);
        }
    }
    /* Output is buffered, so a failed write may show only when it is flushed. Without the flush
       here, cut output could still end with status 0. */
    return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
}

/* Walks both lists in step and stops at the end of the shorter one, so neither is read beyond its
   end. */
static void check_types(void) {
    const size_t count = sizeof types / sizeof types[0];
    size_t t = 0;
    for (; t < count && bitnames_types[t].name != NULL; t++) {
        const struct bitnames_type *e = &bitnames_types[t];
        if (strcmp(e->name, types[t].name) != 0) fail("bitnames_types", "holds", e->name);
        /* The addresses are compared, not the rows: a copy of the right table would fail too. The
           rows themselves are checked through the tables list in main. */
        if (e->printing != types[t].printing || e->lookup != types[t].lookup) {
            fail("bitnames_types", "has other tables for", e->name);
        }
        if (e->min_bits != types[t].min_bits)
            fail("bitnames_types", "has another size rule for", e->name);
        /* The wording of title and source is not checked, only that both are there. */
        if (e->title == NULL || e->source == NULL)
            fail("bitnames_types", "no title or source for", e->name);
    }
    /* The first test finds a list that ended early, the second one that goes on after the last
       expected type. The second is reached only when t equals count, where bitnames_types must
       have its end row. */
    if (t != count || bitnames_types[t].name != NULL)
        fail("bitnames_types", "holds", "more or fewer types");
}

int main(int argc, char **argv) {
    /* This mode skips all checks and the closing message, so stdout holds nothing but rows. */
    if (argc == 2 && strcmp(argv[1], "rows") == 0) return print_rows();
    check_types();
    for (size_t t = 0; t < sizeof tables / sizeof tables[0]; t++) {
        const char *table = tables[t].name;
        BIT_STRING_BITNAME *tbl = tables[t].tbl;
        /* Shared by the two calls below: for bitnames_key_usage_lookup it is 9 after the printing
           rows and 10 after the added one. */
        size_t at = 0;
        compare_rows(table, tbl, &at, tables[t].printing);
        compare_rows(table, tbl, &at, tables[t].added);
        /* After both lists the position must be on the end row; a name there is a row that neither
           list has. */
        if (tbl[at].lname != NULL) fail(table, "has a row more", tbl[at].lname);

        /* Each name finds its own row's bit: no earlier row holds it. */
        for (const BIT_STRING_BITNAME *e = tbl; e->lname != NULL; e++) {
            /* A second name must lead to the same bit as the first: in bitnames_cert_type_lookup
               both "S/MIME" and "Email" have to give 2. A name used again further down for another
               bit fails at its later row. */
            if (lookup(e->lname, tbl) != e->bitnum)
                fail(table, "long name finds another bit", e->lname);
            if (lookup(e->sname, tbl) != e->bitnum)
                fail(table, "short name finds another bit", e->sname);
        }
        /* Only printing tables are held to one name for each bit. A lookup table repeats bits by
           design, as bit 1 in bitnames_key_usage_lookup, so these checks would fail on it. */
        if (tables[t].added == none) {
            for (const BIT_STRING_BITNAME *e = tbl; e->lname != NULL; e++) {
                /* Looks at the earlier rows only, so each pair is compared once and the later row
                   of the two is the one reported. */
                for (const BIT_STRING_BITNAME *f = tbl; f != e; f++) {
                    if (f->bitnum == e->bitnum) fail(table, "names a bit twice", e->lname);
                }
            }
            /* The expected rows set the bits and give the text, while the table under test does
               the naming, so a wrong name or a wrong order shows in the line. */
            check_listing(table, tbl, tables[t].printing);
        }
    }
    /* Printed only when nothing failed; the exit status carries the same result for the caller. */
    if (failures == 0) puts("tables: all checks passed");
    return failures == 0 ? 0 : 1;
}
