/* The iterator over the objects of a file declared in objects.h. */
#include "x509/objects.h"

#include <string.h>

#include "x509/tsp.h"

static const char among_text[] =
    "a DER object among PEM blocks or text (RFC 7468 2: a PEM file holds its objects as base64 "
    "blocks)";

void x509_objects_open(struct x509_objects *objects, FILE *in) {
    memset(objects, 0, sizeof *objects);
    objects->pem.in = in;
}

void x509_objects_close(struct x509_objects *objects) {
    x509_object_free(&objects->item.object);
    pem_free(&objects->pem);
}

static enum x509_found end_file(struct x509_objects *objects, enum x509_found how) {
    objects->ended = how;
    return how;
}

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

/* A new item at the reader's position: numbered next in the file unless
 * it is a note. */
static struct x509_item *next_item(struct x509_objects *objects, int numbered) {
    struct x509_item *item = &objects->item;
    x509_object_free(&item->object);
    memset(item, 0, sizeof *item);
    if (numbered) item->index = ++objects->count;
    item->line = objects->pem.line;
    item->label = objects->pem.label;
    item->label_text = objects->pem.label_text;
    return item;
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
    item->offset = (size_t)(der - objects->pem.der);
    item->record = record;
}

/* A refusal: under strict, of the first note if there is one. */
static enum x509_found refused(struct x509_objects *objects, struct der_record *record) {
    if (objects->strict) x509_refuse_notes(record);
    return X509_FOUND_REFUSED;
}

static enum x509_found walked(struct x509_objects *objects, enum x509_result result) {
    switch (result) {
        case X509_OK: return X509_FOUND_OBJECT;
        case X509_BAD: return X509_FOUND_REFUSED;
        case X509_NO_MEMORY: break;
    }
    return end_file(objects, X509_FILE_NO_MEMORY);
}

static enum x509_found walk(struct x509_objects *objects, const struct x509_checked *checked) {
    return walked(objects, x509_walk(checked, objects->strict, &objects->item.object));
}

/* A certificate or CRL of a PKCS #7 or of a timestamp response's token: an
 * object of its own, whose offsets count in the PKCS #7 or the response,
 * with the notes about the PKCS #7 first (a response has its own). The
 * first is the item the PKCS #7's block began. */
static enum x509_found read_member(struct x509_objects *objects, const struct der_tlv *member,
                                   int first) {
    struct der_record *wrapper = &objects->block, *record = &objects->member;
    struct x509_checked checked;
    if (!first) next_item(objects, 1);
    set_object(objects, record, member->start, der_size(member));
    const int checks =
        x509_check(record, objects->pem.der, member->start, der_size(member), &checked);
    if (objects->in_pkcs7 && wrapper->note_count > 0) {
        der_notes_first(record, wrapper->notes, wrapper->note_count, wrapper->notes_lost);
    }
    if (!checks) return refused(objects, record);
    objects->item.kind = checked.kind;
    if (checked.kind == X509_PKCS7 || checked.kind == X509_TIMESTAMP) {
        der_fail(&checked.object, checked.kind == X509_PKCS7 ? "PKCS #7 inside PKCS #7"
                                                             : "timestamp response inside PKCS #7");
        return refused(objects, record);
    }
    return walk(objects, &checked);
}

/* Opens the PKCS #7 that checked holds. When its check noted anything, it
 * is checked again with its members quiet, so that its record keeps the
 * notes about the PKCS #7 around them alone: each member notes its own. */
static int open_pkcs7(struct x509_objects *objects, struct x509_checked *checked) {
    struct der_record *record = &objects->block;
    struct pkcs7_members *members = &objects->members;
    if (!pkcs7_open(checked, members)) return 0;
    if (record->note_count == 0) return 1;
    for (int i = 0; i < 2; i++) {
        record->quiet[i][0] = members->lists[i].at;
        record->quiet[i][1] = members->lists[i].end;
    }
    const struct pem_reader *pem = &objects->pem;
    const int opened = x509_check(record, pem->der, pem->der, pem->der_length, checked) &&
                       pkcs7_open(checked, members);
    memset(record->quiet, 0, sizeof record->quiet);
    return opened;
}

static int has_members(const struct pkcs7_members *m) {
    return m->lists[0].at < m->lists[0].end || m->lists[1].at < m->lists[1].end;
}

/* A timestamp response, an object of its own; the members of its token
 * follow it. When its check noted anything and the token has members, it
 * is checked and walked again with them quiet, so that its record keeps its
 * own notes alone: each member notes its own. The token's lists then read
 * on in a record of their own, so that the members are given also when the
 * response is refused after its walk opened the token (--strict, at a
 * note): they are objects of their own. */
static enum x509_found read_timestamp(struct x509_objects *objects, struct x509_checked *checked,
                                      int from_text) {
    const struct pem_reader *pem = &objects->pem;
    struct der_record *record = &objects->block;
    struct pkcs7_members *members = &objects->members;
    struct x509_object *o = &objects->item.object;
    enum x509_result result = tsp_walk(checked, objects->strict, o, members);
    if (result != X509_NO_MEMORY && has_members(members) &&
        (record->note_count > 0 || record->notes_lost > 0)) {
        for (int i = 0; i < 2; i++) {
            record->quiet[i][0] = members->lists[i].at;
            record->quiet[i][1] = members->lists[i].end;
        }
        x509_object_free(o);
        memset(o, 0, sizeof *o);
        if (x509_check(record, pem->der, pem->der, pem->der_length, checked)) {
            if (from_text) der_note(&checked->object, pem->der, among_text);
            result = tsp_walk(checked, objects->strict, o, members);
        }
        memset(record->quiet, 0, sizeof record->quiet);
    }
    if (result != X509_NO_MEMORY && has_members(members)) {
        der_start(&objects->token, pem->der, pem->der, 0);
        members->lists[0].record = members->lists[1].record = &objects->token;
        objects->in_token = 1;
    }
    return walked(objects, result);
}

/* The object of a block or DER object; a PKCS #7 gives its first member.
 * Returns 0, giving no item, for a DER object among text that is none: not
 * one whose headers check and whose kind is found, or a PKCS #7 that does
 * not open. */
static int read_block(struct x509_objects *objects, enum x509_found *found) {
    struct pem_reader *pem = &objects->pem;
    struct der_record *record = &objects->block;
    struct x509_checked checked;
    struct der_tlv member;
    const int from_text = pem->label == PEM_DER && pem->der_among_text;
    const int checks = x509_check(record, pem->der, pem->der, pem->der_length, &checked);
    const int pkcs7 = checks && checked.kind == X509_PKCS7 && label_fits(pem->label, X509_PKCS7);
    const int opens = pkcs7 && open_pkcs7(objects, &checked);
    if (from_text && (!checks || (pkcs7 && !opens))) {
        pem_reject(pem);
        return 0;
    }
    struct x509_item *item = next_item(objects, 1);
    set_object(objects, record, pem->der, pem->der_length);
    *found = X509_FOUND_REFUSED;
    if (!checks) {
        refused(objects, record);
        return 1;
    }
    item->kind = checked.kind;
    if (from_text) der_note(&checked.object, pem->der, among_text);
    if (!label_fits(item->label, checked.kind)) {
        *found = X509_FOUND_MISLABELED;
    } else if (checked.kind == X509_TIMESTAMP) {
        *found = read_timestamp(objects, &checked, from_text);
    } else if (!pkcs7) {
        *found = walk(objects, &checked);
    } else if (!opens || (objects->strict && x509_refuse_notes(record))) {
        refused(objects, record);
    } else if (!pkcs7_next(&objects->members, &member)) {
        *found = X509_FOUND_EMPTY_PKCS7;
    } else {
        objects->in_pkcs7 = 1;
        *found = read_member(objects, &member, 1);
    }
    return 1;
}

enum x509_found x509_objects_next(struct x509_objects *objects) {
    if (x509_objects_ended(objects->ended)) return objects->ended;
    struct der_tlv member;
    if ((objects->in_pkcs7 || objects->in_token) && pkcs7_next(&objects->members, &member)) {
        return read_member(objects, &member, 0);
    }
    objects->in_pkcs7 = objects->in_token = 0;
    for (;;) {
        enum x509_found found = X509_FOUND_REFUSED;
        switch (pem_next(&objects->pem)) {
            case PEM_OBJECT:
                if (read_block(objects, &found)) return found;
                continue;
            case PEM_BAD:
                next_item(objects, 1)->why = objects->pem.why;
                return X509_FOUND_BAD_BLOCK;
            case PEM_NOTE: next_item(objects, 0)->why = objects->pem.why; return X509_FOUND_NOTE;
            case PEM_END: break;
            case PEM_READ_ERROR: return end_file(objects, X509_FILE_READ_ERROR);
            case PEM_NO_MEMORY: return end_file(objects, X509_FILE_NO_MEMORY);
        }
        break;
    }
    if (objects->count > 0) return end_file(objects, X509_FILE_END);
    if (objects->pem.empty) return end_file(objects, X509_FILE_EMPTY);
    objects->item.passed = objects->pem.passed.length > 0 ? objects->pem.passed.data : "";
    return end_file(objects, X509_FILE_NOTHING);
}
