// Named-bit tables from published ASN.1 modules, for the lookup benchmarks:
// the installed tables (bitnames/tables.h, with their sources), and one of
// the benchmark's own. Short names are the modules' identifiers as written
// there (Kerberos's hyphens included); the long names are in the style of
// the installed tables: the identifier's words, capitalised, with a space
// between them.

#include "real_tables.h"

#include "bitnames/tables.h"

namespace {

// clang-format off

// PKIFailureInfo as the time-stamp protocol uses it, RFC 3161 section 2.4.2:
// the bits of RFC 4210's type (bitnames_pki_failure_info) that it names.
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

// clang-format on

}  // namespace

const std::vector<RealTable> &real_tables() {
    // All but tsp_failure_info are the installed tables.
    static const std::vector<RealTable> tables = {
        {"key_usage", bitnames_key_usage},
        {"key_usage_lookup", bitnames_key_usage_lookup},
        {"crl_reasons", bitnames_crl_reasons},
        {"cert_type", bitnames_cert_type},
        {"pki_failure_info", bitnames_pki_failure_info},
        {"tsp_failure_info", tsp_failure_info},
        {"kdc_options", bitnames_kdc_options},
        {"ticket_flags", bitnames_ticket_flags},
        {"ap_options", bitnames_ap_options},
        {"class_list", bitnames_class_list},
        {"pkcs15_key_usage", bitnames_pkcs15_key_usage},
        {"pkcs15_access_flags", bitnames_pkcs15_access_flags},
    };
    return tables;
}
