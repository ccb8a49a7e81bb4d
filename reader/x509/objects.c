/* The iterator over the objects of a file declared in objects.h. */
#include "x509/objects.h"

#include <string.h>

/* The zeroed state is what the first x509_objects_next starts from: item.index 0 makes the first
   item number 1, and in_pkcs7 0 sends it to the PEM reader. Nothing is allocated until then. */
void x509_objects_open(struct x509_objects *objects, FILE *in) {
    memset(objects, 0, sizeof *objects);
    objects->pem.in = in;
}

/* The item's der and block point into the reader's buffer, so neither may be used after this. The
   FILE stays open for the caller. */
void x509_objects_close(struct x509_objects *objects) {
    x509_object_free(&objects->item.object);
    pem_free(&objects->pem);
}

/* Keeps how in ended, so that every later x509_objects_next returns it at once and reads nothing
   more. */
static enum x509_found end_file(struct x509_objects *objects, enum x509_found how) {
    objects->ended = how;
    return how;
}

/* PEM_DER comes with no label that could contradict the kind, so every kind fits it. */
static int label_fits(enum pem_label label, enum x509_kind kind) {
    switch (label) {
        case PEM_CERTIFICATE: return kind == X509_CERTIFICATE;
        case PEM_CRL: return kind == X509_CRL;
        case PEM_REQUEST: return kind == X509_REQUEST;
        case PEM_PKCS7: return kind == X509_PKCS7;
        case PEM_DER: return 1;
    }
    return 0;
}

/* The item is the element at der[0..length) of the block's DER, walked
 * into record. */
static void set_object(struct x509_objects *objects, struct der_record *record,
                       const unsigned char *der, size_t length) {
    struct x509_item *item = &objects->item;
    item->der = der;
    item->length = length;
    item->block = objects->pem.der;
    item->block_length = objects->pem.der_length;
    /* der must lie inside pem.der: a member that begins 60 octets into the PKCS #7 gets offset 60,
       the block's own element 0. */
    item->offset = (size_t)(der - objects->pem.der);
    item->record = record;
}

/* X509_BAD refuses this item alone and the next call reads on; lack of memory ends the whole file. */
static enum x509_found walk(struct x509_objects *objects, const struct x509_checked *checked) {
    switch (x509_walk(checked, &objects->item.object)) {
        case X509_OK: return X509_FOUND_OBJECT;
        case X509_BAD: return X509_FOUND_REFUSED;
        case X509_NO_MEMORY: break;
    }
    return end_file(objects, X509_FILE_NO_MEMORY);
}

/* A certificate or CRL of a PKCS #7: an object of its own, whose offsets
 * count in the PKCS #7. */
static enum x509_found read_member(struct x509_objects *objects, const struct der_tlv *member) {
    struct x509_checked checked;
    set_object(objects, &objects->member, member->start, der_size(member));
    if (!x509_check(&objects->member, objects->pem.der, member->start, der_size(member),
                    &checked)) {
        return X509_FOUND_REFUSED;
    }
    objects->item.kind = checked.kind;
    /* objects->members is still reading the outer PKCS #7, so an inner one is refused, not opened. */
    if (checked.kind == X509_PKCS7) {
        der_fail(&checked.object, "PKCS #7 inside PKCS #7");
        return X509_FOUND_REFUSED;
    }
    return walk(objects, &checked);
}

/* The object of a block or DER file; a PKCS #7 gives its first member. */
static enum x509_found read_block(struct x509_objects *objects) {
    struct x509_item *item = &objects->item;
    struct x509_checked checked;
    struct der_tlv member;
    set_object(objects, &objects->block, objects->pem.der, objects->pem.der_length);
    if (!x509_check(&objects->block, objects->pem.der, objects->pem.der, objects->pem.der_length,
                    &checked)) {
        return X509_FOUND_REFUSED;
    }
    item->kind = checked.kind;
    /* The kind is already in the item here, so a mislabeled object shows both its label and its
       kind, though it is not walked. */
    if (!label_fits(item->label, checked.kind)) return X509_FOUND_MISLABELED;
    if (checked.kind != X509_PKCS7) return walk(objects, &checked);
    if (!pkcs7_open(&checked, &objects->members)) return X509_FOUND_REFUSED;
    if (!pkcs7_next(&objects->members, &member)) return X509_FOUND_EMPTY_PKCS7;
    /* Set before the first member is read, so the others still follow when that one is refused.
       The first member keeps the number the block was given: three members of a block numbered 4
       are items 4, 5 and 6. */
    objects->in_pkcs7 = 1;
    return read_member(objects, &member);
}

/* A new item, numbered next in the file. */
static void next_item(struct x509_objects *objects) {
    struct x509_item *item = &objects->item;
    /* Saved because the memset below clears it; the object is freed before that, while its
       pointers are still there. */
    const unsigned long index = item->index;
    x509_object_free(&item->object);
    memset(item, 0, sizeof *item);
    item->index = index + 1;
    item->line = objects->pem.line;
    item->label = objects->pem.label;
}

enum x509_found x509_objects_next(struct x509_objects *objects) {
    if (x509_objects_ended(objects->ended)) return objects->ended;
    struct der_tlv member;
    /* The remaining members go first: they lie in pem.der, which pem_next overwrites and may move. */
    if (objects->in_pkcs7 && pkcs7_next(&objects->members, &member)) {
        next_item(objects);
        return read_member(objects, &member);
    }
    objects->in_pkcs7 = 0;
    switch (pem_next(&objects->pem)) {
        case PEM_OBJECT: next_item(objects); return read_block(objects);
        case PEM_BAD:
            next_item(objects);
            objects->item.why = objects->pem.why;
            return X509_FOUND_BAD_BLOCK;
        case PEM_END: break;
        case PEM_READ_ERROR: return end_file(objects, X509_FILE_READ_ERROR);
        case PEM_NO_MEMORY: return end_file(objects, X509_FILE_NO_MEMORY);
    }
    /* Refused objects and bad blocks are numbered too, so this end does not mean that an object
       was read. */
    if (objects->item.index > 0) return end_file(objects, X509_FILE_END);
    if (objects->pem.empty) return end_file(objects, X509_FILE_EMPTY);
    objects->item.passed = objects->pem.passed.length > 0 ? objects->pem.passed.data : "";
    return end_file(objects, X509_FILE_NOTHING);
}
