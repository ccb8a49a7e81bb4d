/* The tables of bitnames/tables.h beyond X.509: CMP and time-stamping,
 * attribute certificates, Kerberos, trust anchors, PKCS #15. One entry a
 * line, in the order their modules list them. */
#include <stddef.h>

#include "bitnames/tables.h"

/* clang-format off */
BIT_STRING_BITNAME bitnames_pki_failure_info[] = {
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

/* Rows give bit number, long name, short name, and the row of -1 and NULLs ends the table, since
   no length is stored with it. Readers must take the bit from the row and not from its index: the
   two agree here, but in bitnames_kdc_options bit 15 stands at index 14 and bit 26 at index 15. */
BIT_STRING_BITNAME bitnames_class_list[] = {
    {0, "Unmarked", "unmarked"},
    {1, "Unclassified", "unclassified"},
    {2, "Restricted", "restricted"},
    {3, "Confidential", "confidential"},
    {4, "Secret", "secret"},
    {5, "Top Secret", "topSecret"},
    {-1, NULL, NULL},
};

/* RFC 4120 keeps bit 15 for canonicalize, and calls it unused15. */
BIT_STRING_BITNAME bitnames_kdc_options[] = {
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

/* tests/asn1_test.cpp walks these rows by index beside a definition read from ASN.1, whose entries
   come ordered by bit, so keep them ascending and keep the short names' hyphens. The long names
   are free to differ from the reader's rule, which makes "Hw Authent" of hw-authent where this
   table has "HW Authent". */
BIT_STRING_BITNAME bitnames_ticket_flags[] = {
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

/* Three names, yet types.c gives the type a minimum of 32 bits, so bits 3 to 31 are present in a
   value without a row here. Bit 0 is the top bit of the first octet: mutual-required alone is 20
   00 00 00. */
BIT_STRING_BITNAME bitnames_ap_options[] = {
    {0, "Reserved", "reserved"},
    {1, "Use Session Key", "use-session-key"},
    {2, "Mutual Required", "mutual-required"},
    {-1, NULL, NULL},
};

/* No minimum size goes with this type in types.c, so a value may be shorter than the table. In
   DER, requireExplicitPolicy alone has the content octets 06 40: six unused bits, then bit 1 set. */
BIT_STRING_BITNAME bitnames_cert_policy_flags[] = {
    {0, "Inhibit Policy Mapping", "inhibitPolicyMapping"},
    {1, "Require Explicit Policy", "requireExplicitPolicy"},
    {2, "Inhibit Any Policy", "inhibitAnyPolicy"},
    {-1, NULL, NULL},
};

/* The numbering is not that of the X.509 KeyUsage, so the two tables cannot stand in for each
   other: bit 2 is sign here and keyEncipherment there, and nonRepudiation is bit 9 here and bit 1
   there. Bits 8 and 9 fall in a second octet, as 80 and 40. */
BIT_STRING_BITNAME bitnames_pkcs15_key_usage[] = {
    {0, "Encrypt", "encrypt"},
    {1, "Decrypt", "decrypt"},
    {2, "Sign", "sign"},
    {3, "Sign Recover", "signRecover"},
    {4, "Wrap", "wrap"},
    {5, "Unwrap", "unwrap"},
    {6, "Verify", "verify"},
    {7, "Verify Recover", "verifyRecover"},
    {8, "Derive", "derive"},
    {9, "Non Repudiation", "nonRepudiation"},
    {-1, NULL, NULL},
};

/* The five bits fit one octet. In DER, local alone is bit 4, so its content octets are 03 08:
   three unused bits, then the value. */
BIT_STRING_BITNAME bitnames_pkcs15_access_flags[] = {
    {0, "Sensitive", "sensitive"},
    {1, "Extractable", "extractable"},
    {2, "Always Sensitive", "alwaysSensitive"},
    {3, "Never Extractable", "neverExtractable"},
    {4, "Local", "local"},
    {-1, NULL, NULL},
};
/* clang-format on */
