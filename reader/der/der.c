/* The DER header reader declared in der.h, which holds its readers inline. */
#include "der/der.h"

size_t der_size(const struct der_tlv *tlv) {
    return (size_t)(tlv->content - tlv->start) + tlv->length;
}
