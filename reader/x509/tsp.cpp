/* The timestamp response reader declared in tsp.h: one function per ASN.1
 * production (RFC 3161 2.4.2), the production above it. */
#include "x509/tsp.h"

#include <limits.h>
#include <stdlib.h>

#include "value/content.h"

/* The failure that stands for memory running out, told apart by tsp_walk. */
static const char no_memory[] = "out of memory";

static const char *const status_names[] = {
    "granted", "grantedWithMods", "rejection", "waiting", "revocationWarning",
    "revocationNotification",
};
enum { STATUS_COUNT = sizeof status_names / sizeof status_names[0] };

const char *tsp_status_name(long status) {
    return status >= 0 && status < STATUS_COUNT ? status_names[status] : NULL;
}

int tsp_is_status_info(struct der_cursor c) {
    der_skip(&c, DER_INTEGER, NULL);
    der_skip_optional(&c, DER_SEQUENCE);
    der_skip_optional(&c, DER_BIT_STRING);
    return !der_failed(c.record) && !der_more(&c);
}

/* The value of an INTEGER's content octets (two's complement, big-endian,
 * at least one) into *value; 0 when it lies outside a long's range. */
static int integer_value(const unsigned char *at, size_t length, long *value) {
    /* octets that only repeat the sign of the next carry nothing */
    while (length > 1 && ((at[0] == 0x00 && at[1] < 0x80) || (at[0] == 0xff && at[1] >= 0x80))) {
        at++;
        length--;
    }
    if (length > sizeof(long)) return 0;
    const int negative = at[0] >= 0x80;
    unsigned long bits = negative ? ULONG_MAX : 0;
    for (size_t i = 0; i < length; i++) bits = bits << 8 | at[i];
    /* -(~bits) - 1 is the negative value without converting past LONG_MAX */
    *value = negative ? -(long)~bits - 1 : (long)bits;
    return 1;
}

/* PKIStatus ::= INTEGER {
 *      granted (0), grantedWithMods (1), rejection (2), waiting (3),
 *      revocationWarning (4), revocationNotification (5) } */
static void read_status(struct der_cursor *info, struct x509_object *o) {
    struct der_cursor status;
    if (!der_take_integer(info, &status, "no status")) return;
    if (status.at == status.end) {
        der_fail_at(info, status.element, "a status with no value");
    } else if (!integer_value(status.at, (size_t)(status.end - status.at), &o->status)) {
        der_fail_at(info, status.element,
                    "a status beyond any number the tool reads (RFC 3161 2.4.2: a PKIStatus is 0 "
                    "to 5)");
    } else if (tsp_status_name(o->status) == NULL) {
        der_note(info, status.element,
                 "a status that RFC 3161 does not define (2.4.2: a PKIStatus is 0 to 5)");
    }
}

/* PKIFreeText ::= SEQUENCE SIZE (1..MAX) OF UTF8String
 * Not interpreted: only its form is noted. */
static void read_status_string(struct der_cursor *info) {
    struct der_cursor texts;
    struct der_tlv text;
    int present = 0;
    if (!der_take_optional(info, DER_SEQUENCE, &texts, &present) || !present) return;
    der_in_part(&texts, "statusString", 0);
    if (!der_more(&texts)) {
        der_note(info, texts.element,
                 "a statusString with no text (RFC 3161 2.4.2: a PKIFreeText holds at least one "
                 "UTF8String)");
    }
    while (der_more(&texts) && der_take_element(&texts, &text, NULL)) {
        if (text.identifier != DER_UTF8_STRING) {
            der_note(&texts, text.start,
                     "a statusString text that is not a UTF8String (RFC 3161 2.4.2: a PKIFreeText "
                     "is a SEQUENCE OF UTF8String)");
        }
    }
}

/* PKIFailureInfo ::= BIT STRING {
 *      badAlg (0), badRequest (2), badDataFormat (5), timeNotAvailable (14),
 *      unacceptedPolicy (15), unacceptedExtension (16),
 *      addInfoNotAvailable (17), systemFailure (25) }
 * RFC 4210 names bits 0 to 26 of the same type. Its field has no
 * criticality: it is no extension. */
static void read_fail_info(struct der_cursor *info, struct x509_object *o) {
    struct der_cursor bits;
    int present = 0;
    if (!der_take_optional(info, DER_BIT_STRING, &bits, &present) || !present) return;
    struct x509_field *f = static_cast<x509_field *>(calloc(1, sizeof *f));
    if (f == NULL) {
        der_fail(info, no_memory);
        return;
    }
    o->fields = f;
    o->count = o->capacity = 1;
    f->name = X509_FAIL_INFO;
    f->critical = X509_NO_CRITICALITY;
    f->content = bits.at;
    f->length = (size_t)(bits.end - bits.at);
    f->offset = der_offset(info, bits.element);
    if (bitnames_content_bits(f->content, f->length, o->strict, &f->bits, &f->bits_length,
                              f->value_error, sizeof f->value_error) != BITNAMES_OK) {
        f->bits = NULL;
        f->bits_length = 0;
    }
}

/* PKIStatusInfo ::= SEQUENCE {
 *      status        PKIStatus,
 *      statusString  PKIFreeText     OPTIONAL,
 *      failInfo      PKIFailureInfo  OPTIONAL } */
static void read_status_info(struct der_cursor *response, struct x509_object *o) {
    struct der_cursor info;
    if (!der_take(response, DER_SEQUENCE, &info, "no status")) return;
    der_in_part(&info, "status", 0);
    read_status(&info, o);
    read_status_string(&info);
    read_fail_info(&info, o);
    der_end(&info, "more than a PKIStatusInfo holds");
}

/* TimeStampToken ::= ContentInfo
 *      -- contentType is id-signedData, content is SignedData
 * whose members pkcs7_open finds; none when it does not open. */
static void read_token(struct der_cursor *response, struct pkcs7_members *token) {
    struct x509_checked info = {*response, X509_PKCS7};
    struct der_tlv element;
    if (!der_take_element(response, &element, NULL)) return;
    info.object.end = response->at;
    der_in_part(&info.object, "timeStampToken", 0);
    if (!pkcs7_open(&info, token)) {
        for (int i = 0; i < 2; i++) token->lists[i].end = token->lists[i].at;
    }
}

/* Notes a token that the status does not go with (RFC 3161 2.4.2: one with
 * a status of 0 or 1, none with any other). */
static void check_token(struct der_cursor *response, const struct x509_object *o,
                        const unsigned char *token) {
    const int granted = o->status == TSP_GRANTED || o->status == TSP_GRANTED_WITH_MODS;
    if (granted && token == NULL) {
        der_note(response, response->element,
                 "a granted response without its token (RFC 3161 2.4.2: a status of 0 or 1 "
                 "comes with a timeStampToken)");
    } else if (!granted && token != NULL) {
        struct der_cursor at = *response;
        der_in_part(&at, "timeStampToken", 0);
        der_note(&at, token,
                 "a token in a response that is not granted (RFC 3161 2.4.2: only a status of 0 "
                 "or 1 comes with a timeStampToken)");
    }
}

/* TimeStampResp ::= SEQUENCE {
 *      status          PKIStatusInfo,
 *      timeStampToken  TimeStampToken  OPTIONAL } */
enum x509_result tsp_walk(const struct x509_checked *checked, int strict, struct x509_object *o,
                          struct pkcs7_members *token) {
    struct der_cursor c = checked->object, response;
    const unsigned char *token_start = NULL;
    o->kind = checked->kind;
    o->strict = strict;
    token->lists[0] = token->lists[1] = c;
    token->lists[0].end = token->lists[1].end = c.at;
    if (der_take(&c, DER_SEQUENCE, &response, "not a SEQUENCE")) {
        read_status_info(&response, o);
        if (der_peek(&response, DER_SEQUENCE)) {
            token_start = response.at;
            read_token(&response, token);
        }
        if (der_end(&response, "more than a TimeStampResp holds")) {
            check_token(&response, o, token_start);
        }
    }
    if (c.record->failure.why == no_memory) return X509_NO_MEMORY;
    if (strict) x509_refuse_notes(c.record);
    return der_failed(c.record) ? X509_BAD : X509_OK;
}
