// Named-bit tables from published ASN.1 modules, for the lookup benchmarks.
// Short names are the modules' identifiers as written there (Kerberos's
// hyphens included); the long names are ours, in the style of the tool's
// tables: the identifier's words, capitalised, with a space between them.

#include "real_tables.h"

#include "bitnames/x509_tables.h"

namespace {

// One entry a line, as the modules list them.
// clang-format off

// PKIFailureInfo, RFC 4210 section 5.2.3: ten of its names start with `bad`.
BIT_STRING_BITNAME pki_failure_info[] = {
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
    {-1, nullptr, nullptr},
};

// PKIFailureInfo as the time-stamp protocol uses it, RFC 3161 section 2.4.2.
BIT_STRING_BITNAME tsp_failure_info[] = {
    {0, "Bad Alg", "badAlg"},
    {2, "Bad Request", "badRequest"},
    {5, "Bad Data Format", "badDataFormat"},
    {14, "Time Not Available", "timeNotAvailable"},
    {15, "Unaccepted Policy", "unacceptedPolicy"},
    {16, "Unaccepted Extension", "unacceptedExtension"},
    {17, "Add Info Not Available", "addInfoNotAvailable"},
    {25, "System Failure", "systemFailure"},
    {-1, nullptr, nullptr},
};

// KDCOptions, RFC 4120 section 5.4.1, the unused bits under the names its
// comments give them.
BIT_STRING_BITNAME kdc_options[] = {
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
    {-1, nullptr, nullptr},
};

// TicketFlags, RFC 4120 section 5.3.
BIT_STRING_BITNAME ticket_flags[] = {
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
    {-1, nullptr, nullptr},
};

// APOptions, RFC 4120 section 5.5.1.
BIT_STRING_BITNAME ap_options[] = {
    {0, "Reserved", "reserved"},
    {1, "Use Session Key", "use-session-key"},
    {2, "Mutual Required", "mutual-required"},
    {-1, nullptr, nullptr},
};

// ClassList, RFC 5755 section 4.4.6 (the Clearance attribute).
BIT_STRING_BITNAME class_list[] = {
    {0, "Unmarked", "unmarked"},
    {1, "Unclassified", "unclassified"},
    {2, "Restricted", "restricted"},
    {3, "Confidential", "confidential"},
    {4, "Secret", "secret"},
    {5, "Top Secret", "topSecret"},
    {-1, nullptr, nullptr},
};

// KeyUsageFlags of PKCS #15 v1.1 (a token's key objects), its ASN.1 module.
BIT_STRING_BITNAME pkcs15_key_usage[] = {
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
    {-1, nullptr, nullptr},
};

// AccessFlags of PKCS #15 v1.1, its ASN.1 module.
BIT_STRING_BITNAME pkcs15_access_flags[] = {
    {0, "Sensitive", "sensitive"},
    {1, "Extractable", "extractable"},
    {2, "Always Sensitive", "alwaysSensitive"},
    {3, "Never Extractable", "neverExtractable"},
    {4, "Local", "local"},
    {-1, nullptr, nullptr},
};

// clang-format on

}  // namespace

const std::vector<RealTable> &real_tables() {
    // The first four are the tool's own.
    static const std::vector<RealTable> tables = {
        {"key_usage", bitnames_key_usage},
        {"key_usage_lookup", bitnames_key_usage_lookup},
        {"crl_reasons", bitnames_crl_reasons},
        {"cert_type", bitnames_cert_type},
        {"pki_failure_info", pki_failure_info},
        {"tsp_failure_info", tsp_failure_info},
        {"kdc_options", kdc_options},
        {"ticket_flags", ticket_flags},
        {"ap_options", ap_options},
        {"class_list", class_list},
        {"pkcs15_key_usage", pkcs15_key_usage},
        {"pkcs15_access_flags", pkcs15_access_flags},
    };
    return tables;
}
