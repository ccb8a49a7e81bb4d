/* The DER header reader declared in der.h; its work is in header.h. */
#include "der/der.h"

#include "der/header.h"

const char *der_read(const unsigned char **at, const unsigned char *end, struct der_tlv *tlv) {
    return read_element(at, end, tlv);
}

const char *der_read_header(const unsigned char **at, const unsigned char *end,
                            struct der_tlv *tlv) {
    return read_header(at, end, tlv);
}

size_t der_size(const struct der_tlv *tlv) {
    return (size_t)(tlv->content - tlv->start) + tlv->length;
}
