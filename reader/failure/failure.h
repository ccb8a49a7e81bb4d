/*
 * Every reason the reader gives for refusing or noting what it reads, as one
 * enumeration, and the phrase of each, written once. A failure travels as its
 * enumerator and is compared as one (why == Failure::no_memory); its phrase
 * is looked up only where a message is written, so that no two copies of a
 * phrase can drift apart and no phrase is told by its address.
 *
 * A phrase that cites a rule cites it in its own words ("(X.690 10.1: ...)").
 * Where a message needs more than the phrase (a number, a token of the input,
 * already escaped), the phrase holds "{}" where each detail goes, and a
 * Problem carries the details with the failure.
 *
 * Each library of reader/ has its section below, in the enumeration and in
 * the table alike; a reason used by several libraries stands in the first
 * that needs it.
 */
#ifndef BITNAMES_READER_FAILURE_H
#define BITNAMES_READER_FAILURE_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace bitnames {

enum class Failure : unsigned char {
    // Every library.
    no_memory,

    // der/: the header reader and the cursor.
    // A header that is not DER (der.h), or not BER where BER is read.
    missing_element,
    tag_cut_short,
    tag_too_long,
    tag_leading_zero,
    tag_fits_one_octet,
    missing_length,
    indefinite_length,
    indefinite_primitive,
    length_too_long,
    length_cut_short,
    length_leading_zero,
    length_long_form,
    past_end,
    no_end_of_contents,
    end_of_contents_with_content,
    indefinite_too_deep,
    // The BER form of a length, noted where BER is read.
    ber_long_form,
    ber_leading_zero,
    ber_indefinite,
    // INTEGERs and BOOLEANs (cursor.h).
    integer_empty,
    integer_not_shortest,
    boolean_not_one_octet,
    boolean_not_ff,
    default_false_encoded,
    // The tree check (cursor.h).
    bytes_after_element,
    end_of_contents_marker,
    primitive_sequence,
    constructed_string,
    nested_too_deep,

    // value/: values as hex text and DER, and names.
    // Hex text (content.h).
    not_hex_digit,
    separator_in_octet,
    odd_hex_digits,
    no_hex_digits,
    // The DER of a value (content.h).
    not_bit_string,
    constructed_bit_string,
    held_not_bit_string,
    held_constructed_bit_string,
    length_disagrees,
    in_octet_string,
    after_bit_string,
    // Content octets (content.h).
    no_unused_bits_octet,
    too_many_unused_bits,
    unused_bit_without_octets,
    unused_bits_without_octets,
    padding_bit_not_zero,
    padding_not_zero,
    trailing_zero_octet,
    unused_bits_not_der,
    short_of_min_bits,
    zero_bits_past_min_bits,
    not_der,
    // Names (names.h).
    unknown_name,
    no_name_at,

    // asn1/: bit tables from ASN.1 definitions.
    // The whole text: its strings, comments and brackets.
    string_never_closed,
    comment_never_closed,
    brackets_too_deep,
    bracket_closes_nothing,
    brackets_crossed,
    bracket_never_closed,
    // The definition read: its named bits.
    expected_bit_name,
    expected_bit_number_open,
    expected_bit_number,
    number_leading_zero,
    bit_number_too_large,
    expected_bit_number_close,
    expected_comma_or_close,
    bit_name_twice,
    bit_names_alike,
    bit_numbered_twice,
    // The definition read: its size constraint.
    expected_size,
    expected_size_open,
    expected_minimum_size,
    minimum_size_too_large,
    expected_size_range,
    expected_size_max,
    expected_size_max_close,
    expected_constraint_close,
    second_constraint,
    // The choice of the definition.
    second_definition_of_name,
    second_definition_unnamed,
    name_not_bit_string_type,
    no_definition_of_name,
    bit_string_names_none,
    no_definition,

    // x509/: PEM files.
    not_text_between_blocks,
    end_line_without_begin,
    no_end_line,
    no_end_line_before_begin,
    dashes_not_end_line,
    end_label_differs,
    begin_line_trailed,
    base64_cut_in_quantum,
    empty_block,
    padding_for_digit,
    not_base64_character,
    not_base64_byte,
    base64_after_padding,
    nonzero_bits_after_octets,

    // x509/: the walks of certificates, requests, CRLs, PKCS #7 and
    // timestamp responses, and what is shown of them.
    // What is shown: a dotted OID that DER would not have (display.h).
    oid_without_arc,
    oid_cut_in_arc,
    oid_arc_leading_zero,
    oid_arc_past_64_bits,
    // Names that cannot be written (name_string.h).
    name_not_sequence,
    bytes_after_name,
    rdn_not_set,
    attribute_not_sequence,
    attribute_without_type,
    attribute_type_not_oid,
    attribute_without_value,
    attribute_with_more,
    bytes_after_general_name,
    general_name_unknown_form,
    other_name_without_type,
    other_name_type_not_oid,
    other_name_without_value,
    other_name_value_not_0,
    other_name_with_more,
    relative_name_not_1,
    bytes_after_relative_name,

    // The walks (x509.h, tsp.h, pkcs7.h, objects.h) and the rules of RFC
    // 5280 on named bits (rfc5280.h).
    not_a_sequence,
    not_a_bit_string,
    full_name_of_no_name,
    location_of_no_form,
    location_of_more_names,
    point_not_a_sequence,
    point_out_of_place,
    points_not_a_sequence,
    no_distribution_points,
    element_out_of_place,
    basic_constraints_not_a_sequence,
    negative_path_length,
    basic_constraints_out_of_place,
    extended_key_usage_not_a_sequence,
    extended_key_usage_of_no_purpose,
    key_purpose_not_an_oid,
    repeated_extension,
    extension_not_a_sequence,
    extension_without_identifier,
    extension_without_value,
    more_than_an_extension,
    extensions_not_a_sequence,
    more_than_the_extensions,
    empty_rdn,
    name_part_not_a_set,
    utc_time_not_der,
    generalized_time_not_der,
    no_validity,
    version_not_an_integer,
    more_than_a_version,
    default_version_encoded,
    no_serial_number,
    no_signature_algorithm,
    no_issuer,
    no_subject,
    no_subject_public_key,
    more_than_a_certificate,
    no_this_update,
    more_than_a_crl,
    attribute_without_values,
    more_than_an_attribute,
    extension_request_of_more_values,
    no_version,
    more_than_a_request,
    nothing_to_be_signed,
    pkcs7_where_an_object_belongs,
    timestamp_where_an_object_belongs,
    no_signature,
    more_than_a_signed_object,
    none_of_the_kinds,
    no_status,
    status_of_no_value,
    status_beyond_range,
    status_undefined,
    status_string_of_no_text,
    status_text_not_utf8,
    more_than_a_status_info,
    granted_without_token,
    token_not_granted,
    more_than_a_response,
    no_signed_data,
    more_than_the_signed_data,
    no_digest_algorithms,
    no_content_info,
    no_signer_infos,
    more_than_a_signed_data,
    no_content_type,
    content_not_signed_data,
    more_than_a_content_info,
    der_among_text,
    pkcs7_inside_pkcs7,
    timestamp_inside_pkcs7,
    key_cert_sign_without_ca,
    ca_without_key_cert_sign,
    no_key_usage_bit_set,
    only_without_agreement,
    key_usage_not_critical,
    server_auth_without_usage,
    client_auth_without_usage,
    code_signing_without_usage,
    email_protection_without_usage,
    time_stamping_without_usage,
    ocsp_signing_without_usage,
    reasons_alone,

    count  // not a failure: the number of them
};

struct FailurePhrase {
    Failure failure;
    std::string_view phrase;
};

inline constexpr FailurePhrase failure_phrases[] = {
    // Every library.
    {Failure::no_memory, "out of memory"},

    // der/: the header reader and the cursor.
    // A header that is not DER (der.h), or not BER where BER is read.
    {Failure::missing_element, "an element is missing"},
    {Failure::tag_cut_short, "the tag is cut short"},
    {Failure::tag_too_long, "a tag number of more than four octets"},
    {Failure::tag_leading_zero, "a tag number with a leading zero"},
    {Failure::tag_fits_one_octet, "a tag number that fits in one octet"},
    {Failure::missing_length, "the length is missing"},
    {Failure::indefinite_length, "an indefinite length"},
    {Failure::indefinite_primitive, "an indefinite length on a primitive element"},
    {Failure::length_too_long, "a length of more octets than a size holds"},
    {Failure::length_cut_short, "the length is cut short"},
    {Failure::length_leading_zero, "a length with a leading zero octet"},
    {Failure::length_long_form, "a length below 128 in the long form"},
    {Failure::past_end, "a length past the end of what holds it"},
    {Failure::no_end_of_contents, "an indefinite length with no end-of-contents octets"},
    {Failure::end_of_contents_with_content, "an end-of-contents marker with content"},
    {Failure::indefinite_too_deep, "indefinite lengths nested too deeply"},
    // The BER form of a length, noted where BER is read.
    {Failure::ber_long_form,
     "a length below 128 in the long form (X.690 10.1: DER writes a length in the fewest octets)"},
    {Failure::ber_leading_zero,
     "a length with a leading zero octet (X.690 10.1: DER writes a length in the fewest octets)"},
    {Failure::ber_indefinite,
     "an indefinite length (X.690 10.1: DER writes every length in the definite form)"},
    // INTEGERs and BOOLEANs (cursor.h).
    {Failure::integer_empty,
     "an INTEGER with no content (X.690 8.3.1: an INTEGER has at least one octet)"},
    {Failure::integer_not_shortest,
     "an INTEGER not in its shortest form (X.690 8.3.2: its first nine bits are neither all zero "
     "nor all one)"},
    {Failure::boolean_not_one_octet,
     "a BOOLEAN of other than one octet (X.690 8.2.1: a BOOLEAN is one octet)"},
    {Failure::boolean_not_ff,
     "a BOOLEAN other than 00 and ff, read as TRUE (X.690 8.2.2; DER writes TRUE as ff, 11.1)"},
    {Failure::default_false_encoded,
     "a DEFAULT value encoded: FALSE (X.690 11.5: DER leaves out a value equal to its DEFAULT)"},
    // The tree check (cursor.h).
    {Failure::bytes_after_element, "bytes after the end of the element"},
    {Failure::end_of_contents_marker, "an end-of-contents marker"},
    {Failure::primitive_sequence, "a SEQUENCE or SET in the primitive form"},
    {Failure::constructed_string, "a string or simple type in the constructed form"},
    {Failure::nested_too_deep, "elements nested too deeply"},

    // value/: values as hex text and DER, and names.
    // Hex text (content.h).
    {Failure::not_hex_digit, "'{}' is not a hex digit"},
    {Failure::separator_in_octet, "a separator splits an octet"},
    {Failure::odd_hex_digits, "an odd number of hex digits"},
    {Failure::no_hex_digits, "no hex digits"},
    // The DER of a value (content.h): its tags and lengths; a header that
    // der/ refuses keeps der/'s failure.
    {Failure::not_bit_string, "tag {}, not a BIT STRING (03)"},
    {Failure::constructed_bit_string, "a constructed BIT STRING, which DER does not allow"},
    {Failure::held_not_bit_string, "the OCTET STRING holds tag {}, not a BIT STRING (03)"},
    {Failure::held_constructed_bit_string,
     "the OCTET STRING holds a constructed BIT STRING, which DER does not allow"},
    {Failure::length_disagrees, "the length says {}"},
    {Failure::in_octet_string, "in the OCTET STRING: {}"},
    {Failure::after_bit_string, "in the OCTET STRING: {} after the BIT STRING"},
    // Content octets (content.h).
    {Failure::no_unused_bits_octet, "empty: no unused-bits octet"},
    {Failure::too_many_unused_bits, "{} unused bits (at most 7)"},
    {Failure::unused_bit_without_octets, "1 unused bit but no bit octets"},
    {Failure::unused_bits_without_octets, "{} unused bits but no bit octets"},
    {Failure::padding_bit_not_zero, "the 1 unused bit is not zero"},
    {Failure::padding_not_zero, "the {} unused bits are not zero"},
    {Failure::trailing_zero_octet, "a trailing zero octet, which DER leaves out"},
    {Failure::unused_bits_not_der, "{} where DER has {}"},
    {Failure::short_of_min_bits, "{} where the type has at least {}"},
    {Failure::zero_bits_past_min_bits,
     "trailing zero bits past the type's first {}, which DER leaves out"},
    {Failure::not_der, "not DER: {} (for content octets, use --content)"},
    // Names (names.h): an item of a list that is no name and no words that
    // split into names; with the word at which every split ends.
    {Failure::unknown_name, "not a name of the table"},
    {Failure::no_name_at, "no name of the table at {}"},

    // asn1/: bit tables from ASN.1 definitions. The details are tokens of
    // the text, quoted ('KeyUsage'), the reader's limits, and positions
    // (LINE:COLUMN).
    // The whole text: its strings, comments and brackets.
    {Failure::string_never_closed, "a string that is never closed"},
    {Failure::comment_never_closed, "a comment that is never closed"},
    {Failure::brackets_too_deep, "brackets nested deeper than {}"},
    {Failure::bracket_closes_nothing, "a {} that closes nothing"},
    {Failure::brackets_crossed, "a {} where the bracket opened at {}:{} needs {}"},
    {Failure::bracket_never_closed, "a {} that is never closed"},
    // The definition read: its named bits.
    {Failure::expected_bit_name,
     "expected a bit's name (an identifier that starts in lower case), found {}"},
    {Failure::expected_bit_number_open, "expected '(' and the bit's number, found {}"},
    {Failure::expected_bit_number, "expected bit number, found {}"},
    {Failure::number_leading_zero, "a number with a leading zero, {}"},
    {Failure::bit_number_too_large, "{} is past {}, the largest bit number"},
    {Failure::expected_bit_number_close, "expected ')' after the bit's number, found {}"},
    {Failure::expected_comma_or_close, "expected ',' or '}', found {}"},
    {Failure::bit_name_twice, "{} is used twice (first at {}:{})"},
    {Failure::bit_names_alike, "{} reads as {} (at {}:{}) once case and hyphens are ignored"},
    {Failure::bit_numbered_twice, "bit {} is named twice: {} (at {}:{}) and {}"},
    // The definition read: its size constraint.
    {Failure::expected_size, "expected SIZE, the one constraint read, found {}"},
    {Failure::expected_size_open, "expected '(' after SIZE, found {}"},
    {Failure::expected_minimum_size, "expected minimum size, found {}"},
    {Failure::minimum_size_too_large, "{} is past {}, the largest minimum size"},
    {Failure::expected_size_range, "expected '..' and MAX, found {}"},
    {Failure::expected_size_max, "expected MAX: a size of n..MAX bits, found {}"},
    {Failure::expected_size_max_close, "expected ')' after MAX, found {}"},
    {Failure::expected_constraint_close, "expected ')' to end the constraint, found {}"},
    {Failure::second_constraint, "a second constraint: only SIZE (n..MAX) is read"},
    // The choice of the definition.
    {Failure::second_definition_of_name, "a second definition of {} (the first at {}:{})"},
    {Failure::second_definition_unnamed,
     "a second BIT STRING type with named bits, {}, after {} (at {}:{}): name the one to read"},
    {Failure::name_not_bit_string_type, "{} is not a BIT STRING type with named bits"},
    {Failure::no_definition_of_name, "no BIT STRING type named {}"},
    {Failure::bit_string_names_none, "no BIT STRING type with named bits: {} names none"},
    {Failure::no_definition, "no BIT STRING type with named bits"},

    // x509/: PEM files. A line named is the line at fault inside a block.
    {Failure::not_text_between_blocks,
     "bytes that are not text between PEM blocks (text is UTF-8 without control characters "
     "other than tab, CR and LF)"},
    {Failure::end_line_without_begin,
     "an END line with no BEGIN line (RFC 7468 2: an END line closes the block its BEGIN line "
     "opens)"},
    {Failure::no_end_line, "the block has no END line"},
    {Failure::no_end_line_before_begin, "the block has no END line before the next BEGIN line"},
    {Failure::dashes_not_end_line, "a line of dashes that is not an END line (line {})"},
    // the label found (40 bytes of it at most), and the BEGIN line's
    {Failure::end_label_differs, "the END line's label is \"{}\", not \"{}\""},
    {Failure::begin_line_trailed, "the BEGIN line goes on after its dashes"},
    {Failure::base64_cut_in_quantum, "the base64 text stops inside a quantum"},
    {Failure::empty_block, "the block is empty"},
    {Failure::padding_for_digit, "padding where a base64 digit belongs (line {})"},
    {Failure::not_base64_character, "'{}' is not a base64 character (line {})"},
    {Failure::not_base64_byte, "byte 0x{} is not a base64 character (line {})"},
    {Failure::base64_after_padding, "base64 text after the padding (line {})"},
    {Failure::nonzero_bits_after_octets, "the bits after the last octet are not zero (line {})"},

    // x509/: the walks of certificates, requests, CRLs, PKCS #7 and
    // timestamp responses, and what is shown of them.
    // What is shown: a dotted OID that DER would not have (display.h).
    {Failure::oid_without_arc, "an OID with no arc"},
    {Failure::oid_cut_in_arc, "an OID cut inside an arc"},
    {Failure::oid_arc_leading_zero, "an OID arc with a leading zero"},
    {Failure::oid_arc_past_64_bits, "an OID arc past 64 bits"},
    // Names that cannot be written (name_string.h).
    {Failure::name_not_sequence, "a name that is not a SEQUENCE"},
    {Failure::bytes_after_name, "bytes after the name"},
    {Failure::rdn_not_set, "an RDN that is not a SET"},
    {Failure::attribute_not_sequence, "an attribute that is not a SEQUENCE"},
    {Failure::attribute_without_type, "an attribute without its type"},
    {Failure::attribute_type_not_oid, "an attribute type that is not an OID"},
    {Failure::attribute_without_value, "an attribute without its value"},
    {Failure::attribute_with_more, "an attribute with more than a type and a value"},
    {Failure::bytes_after_general_name, "bytes after the general name"},
    {Failure::general_name_unknown_form, "a general name of no known form"},
    {Failure::other_name_without_type, "an otherName without its type"},
    {Failure::other_name_type_not_oid, "an otherName type that is not an OID"},
    {Failure::other_name_without_value, "an otherName without its value"},
    {Failure::other_name_value_not_0, "an otherName value that is not [0]"},
    {Failure::other_name_with_more, "an otherName with more than a type and a value"},
    {Failure::relative_name_not_1, "a relative name that is not [1]"},
    {Failure::bytes_after_relative_name, "bytes after the relative name"},

    // The walks (x509.h, tsp.h, pkcs7.h, objects.h) and the rules of RFC
    // 5280 on named bits (rfc5280.h).
    {Failure::not_a_sequence, "not a SEQUENCE"},
    {Failure::not_a_bit_string, "not a BIT STRING"},
    {Failure::full_name_of_no_name,
     "a fullName of no general name (RFC 5280 4.2.1.6: GeneralNames holds at least one)"},
    {Failure::location_of_no_form,
     "a distributionPoint that is neither a fullName [0] nor a nameRelativeToCRLIssuer [1]"},
    {Failure::location_of_more_names, "a distributionPoint of more than one name"},
    {Failure::point_not_a_sequence, "a distribution point that is not a SEQUENCE"},
    {Failure::point_out_of_place, "a distribution point with elements out of place"},
    {Failure::points_not_a_sequence, "not a SEQUENCE of distribution points"},
    {Failure::no_distribution_points, "no distribution points"},
    {Failure::element_out_of_place, "an element out of place"},
    {Failure::basic_constraints_not_a_sequence, "a basicConstraints that is not a SEQUENCE"},
    {Failure::negative_path_length,
     "a negative pathLenConstraint (RFC 5280 4.2.1.9: INTEGER (0..MAX))"},
    {Failure::basic_constraints_out_of_place, "a basicConstraints with elements out of place"},
    {Failure::extended_key_usage_not_a_sequence, "an extendedKeyUsage that is not a SEQUENCE"},
    {Failure::extended_key_usage_of_no_purpose,
     "an extendedKeyUsage of no purpose (RFC 5280 4.2.1.12: SIZE (1..MAX))"},
    {Failure::key_purpose_not_an_oid, "a key purpose that is not an OID"},
    {Failure::repeated_extension,
     "an extension that appears twice (RFC 5280 4.2: an extension appears at most once)"},
    {Failure::extension_not_a_sequence, "an extension that is not a SEQUENCE"},
    {Failure::extension_without_identifier, "an extension without its identifier"},
    {Failure::extension_without_value, "an extension without its value"},
    {Failure::more_than_an_extension, "more than an extension holds"},
    {Failure::extensions_not_a_sequence, "extensions that are not a SEQUENCE"},
    {Failure::more_than_the_extensions, "more than the extensions"},
    {Failure::empty_rdn, "an empty RDN (RFC 5280 4.1.2.4: an RDN has at least one attribute)"},
    {Failure::name_part_not_a_set, "a name part that is not a SET"},
    {Failure::utc_time_not_der, "a UTCTime not in its DER form (X.690 11.8: YYMMDDHHMMSSZ)"},
    {Failure::generalized_time_not_der,
     "a GeneralizedTime not in its DER form (X.690 11.7: YYYYMMDDHHMMSS, a fraction without "
     "trailing zeros, Z)"},
    {Failure::no_validity, "no validity"},
    {Failure::version_not_an_integer, "a version that is not an INTEGER"},
    {Failure::more_than_a_version, "more than a version"},
    {Failure::default_version_encoded,
     "a DEFAULT value encoded: version v1 (X.690 11.5: DER leaves out a value equal to its "
     "DEFAULT)"},
    {Failure::no_serial_number, "no serial number"},
    {Failure::no_signature_algorithm, "no signature algorithm"},
    {Failure::no_issuer, "no issuer"},
    {Failure::no_subject, "no subject"},
    {Failure::no_subject_public_key, "no subject public key"},
    {Failure::more_than_a_certificate, "more than a certificate holds"},
    {Failure::no_this_update, "no thisUpdate time"},
    {Failure::more_than_a_crl, "more than a CRL holds"},
    {Failure::attribute_without_values, "an attribute without its values"},
    {Failure::more_than_an_attribute, "more than an attribute holds"},
    {Failure::extension_request_of_more_values, "more than one value of the extension request"},
    {Failure::no_version, "no version"},
    {Failure::more_than_a_request, "more than a request holds"},
    {Failure::nothing_to_be_signed, "no content to be signed"},
    {Failure::pkcs7_where_an_object_belongs, "a PKCS #7 structure where an object belongs"},
    {Failure::timestamp_where_an_object_belongs, "a timestamp response where an object belongs"},
    {Failure::no_signature, "no signature"},
    {Failure::more_than_a_signed_object, "more than a signed object holds"},
    {Failure::none_of_the_kinds, "none of a certificate, a request and a CRL"},
    {Failure::no_status, "no status"},
    {Failure::status_of_no_value, "a status with no value"},
    {Failure::status_beyond_range,
     "a status beyond any number the tool reads (RFC 3161 2.4.2: a PKIStatus is 0 to 5)"},
    {Failure::status_undefined,
     "a status that RFC 3161 does not define (2.4.2: a PKIStatus is 0 to 5)"},
    {Failure::status_string_of_no_text,
     "a statusString with no text (RFC 3161 2.4.2: a PKIFreeText holds at least one UTF8String)"},
    {Failure::status_text_not_utf8,
     "a statusString text that is not a UTF8String (RFC 3161 2.4.2: a PKIFreeText is a SEQUENCE OF "
     "UTF8String)"},
    {Failure::more_than_a_status_info, "more than a PKIStatusInfo holds"},
    {Failure::granted_without_token,
     "a granted response without its token (RFC 3161 2.4.2: a status of 0 or 1 comes with a "
     "timeStampToken)"},
    {Failure::token_not_granted,
     "a token in a response that is not granted (RFC 3161 2.4.2: only a status of 0 or 1 comes "
     "with a timeStampToken)"},
    {Failure::more_than_a_response, "more than a TimeStampResp holds"},
    {Failure::no_signed_data, "no SignedData"},
    {Failure::more_than_the_signed_data, "more than the SignedData"},
    {Failure::no_digest_algorithms, "no digest algorithms"},
    {Failure::no_content_info, "no content info"},
    {Failure::no_signer_infos, "no signer infos"},
    {Failure::more_than_a_signed_data, "more than a SignedData holds"},
    {Failure::no_content_type, "no content type"},
    {Failure::content_not_signed_data, "a PKCS #7 content other than SignedData"},
    {Failure::more_than_a_content_info, "more than a ContentInfo holds"},
    {Failure::der_among_text,
     "a DER object among PEM blocks or text (RFC 7468 2: a PEM file holds its objects as base64 "
     "blocks)"},
    {Failure::pkcs7_inside_pkcs7, "PKCS #7 inside PKCS #7"},
    {Failure::timestamp_inside_pkcs7, "timestamp response inside PKCS #7"},
    {Failure::key_cert_sign_without_ca,
     "keyCertSign set while basicConstraints' cA is not (RFC 5280 4.2.1.3, 4.2.1.9: keyCertSign "
     "MUST NOT be asserted unless cA is)"},
    {Failure::ca_without_key_cert_sign,
     "cA asserted and keyUsage without keyCertSign (RFC 5280 6.1.4 (n): such a key cannot "
     "certify)"},
    {Failure::no_key_usage_bit_set,
     "no bit set (RFC 5280 4.2.1.3: when keyUsage appears, at least one of its bits MUST be set)"},
    {Failure::only_without_agreement,
     "encipherOnly or decipherOnly without keyAgreement (RFC 5280 4.2.1.3: their meaning is "
     "undefined without keyAgreement)"},
    {Failure::key_usage_not_critical,
     "keyUsage not marked critical (RFC 5280 4.2.1.3: conforming CAs SHOULD mark it critical)"},
    {Failure::server_auth_without_usage,
     "extendedKeyUsage serverAuth with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature, keyEncipherment or keyAgreement)"},
    {Failure::client_auth_without_usage,
     "extendedKeyUsage clientAuth with none of its key usages (RFC 5280 4.2.1.12: digitalSignature "
     "and/or keyAgreement)"},
    {Failure::code_signing_without_usage,
     "extendedKeyUsage codeSigning with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature)"},
    {Failure::email_protection_without_usage,
     "extendedKeyUsage emailProtection with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature, nonRepudiation, and/or (keyEncipherment or keyAgreement))"},
    {Failure::time_stamping_without_usage,
     "extendedKeyUsage timeStamping with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature and/or nonRepudiation)"},
    {Failure::ocsp_signing_without_usage,
     "extendedKeyUsage OCSPSigning with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature and/or nonRepudiation)"},
    {Failure::reasons_alone,
     "a distribution point with neither distributionPoint nor cRLIssuer (RFC 5280 4.2.1.13: it "
     "MUST NOT consist of only the reasons field)"},
};

// The table holds each failure once, in the enumeration's order, so that a
// failure is its own index.
constexpr bool failure_phrases_in_order() {
    std::size_t i = 0;
    for (const FailurePhrase &p : failure_phrases) {
        // cppcheck-suppress useStlAlgorithm ; the index is counted as it goes
        if (static_cast<std::size_t>(p.failure) != i++ || p.phrase.empty()) return false;
    }
    return i == static_cast<std::size_t>(Failure::count);
}
static_assert(failure_phrases_in_order(), "one phrase for each failure, in order");

constexpr std::string_view phrase(Failure failure) {
    return failure_phrases[static_cast<std::size_t>(failure)].phrase;
}

// A failure and the details its phrase names; its message is the phrase with
// detail in place of its first "{}" and the strings of more, in order, in
// place of the "{}"s after it (a "{}" that none is left for stays).
struct Problem {
    Failure why = Failure::no_memory;
    std::string detail;
    std::vector<std::string> more{};

    std::string message() const {
        std::string_view rest = phrase(why);
        std::string m;
        for (std::size_t i = 0; i <= more.size(); ++i) {
            const std::size_t at = rest.find("{}");
            if (at == std::string_view::npos) break;
            m.append(rest.substr(0, at)).append(i == 0 ? detail : more[i - 1]);
            rest.remove_prefix(at + 2);
        }
        return m.append(rest);
    }
};

// A value, or the Problem that stopped it: for reading that is no walk (a
// walk's cursors keep their failure in their record). Why is what a reading
// says of a failure: a Problem, or a type that holds one with more (where,
// in a text).
template <class T, class Why = Problem>
class [[nodiscard]] Result {
  public:
    // Implicit, so that a reading returns its value or its problem as it is.
    // cppcheck-suppress noExplicitConstructor
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    // cppcheck-suppress noExplicitConstructor
    Result(Why problem) : state_(std::in_place_index<1>, std::move(problem)) {}
    // cppcheck-suppress noExplicitConstructor
    Result(Failure why) : state_(std::in_place_index<1>, Why{why, {}}) {}

    explicit operator bool() const { return state_.index() == 0; }
    T &operator*() { return std::get<0>(state_); }
    const T &operator*() const { return std::get<0>(state_); }
    T *operator->() { return &std::get<0>(state_); }
    const T *operator->() const { return &std::get<0>(state_); }
    // What stopped the value; meaningful only when there is none.
    const Why &problem() const {
        static const Why none{};
        return state_.index() == 1 ? std::get<1>(state_) : none;
    }

  private:
    // The value or what stopped it, not both: a value read builds no Why.
    std::variant<T, Why> state_;
};

}  // namespace bitnames

#endif  // BITNAMES_READER_FAILURE_H
