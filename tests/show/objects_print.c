/*
 * Writes, for each item of each file given that the reading code yields
 * (x509/objects.h), one JSON line: {"kind": K} with, for a timestamp
 * response, "status" (its number) and "fail_info" (the bits set, or the
 * reason they cannot be read) when it has one; for a certificate its "serial" in hex; for a refusal
 * {"error": WHY}. Read leniently, or strictly after --strict. For timestamp_peer_check.py, until
 * show prints timestamp responses.
 */
#include <stdio.h>
#include <string.h>

#include "x509/display.h"
#include "x509/objects.h"

/* A static phrase of the reader as a JSON string: it may quote a label. */
static void print_string(const char *s) {
    putchar('"');
    for (; *s != '\0'; s++) {
        if (*s == '"' || *s == '\\') {
            printf("\\%c", *s);
        } else if ((unsigned char)*s < 0x20) {
            printf("\\u%04x", (unsigned char)*s);
        } else {
            putchar(*s);
        }
    }
    putchar('"');
}

static void print_fail_info(const struct x509_field *f) {
    printf(", \"fail_info\": ");
    if (f->value_error[0] != '\0') {
        print_string(f->value_error);
        return;
    }
    printf("[");
    const char *separator = "";
    for (size_t bit = 0; bit < 8 * f->bits_length; bit++) {
        if ((f->bits[bit / 8] >> (7 - bit % 8) & 1) != 0) {
            printf("%s%zu", separator, bit);
            separator = ", ";
        }
    }
    printf("]");
}

static void print_item(enum x509_found found, const struct x509_item *item) {
    const struct x509_object *o = &item->object;
    if (found == X509_FOUND_REFUSED) {
        printf("{\"error\": ");
        print_string(item->record->failure.why);
        printf("}\n");
        return;
    }
    if (found != X509_FOUND_OBJECT) {
        printf("{\"error\": \"not an object (%d)\"}\n", (int)found);
        return;
    }
    printf("{\"kind\": \"%s\"", x509_kind_label(o->kind));
    if (o->kind == X509_TIMESTAMP) {
        printf(", \"status\": %ld", o->status);
        for (size_t i = 0; i < o->count; i++) {
            if (o->fields[i].name == X509_FAIL_INFO) print_fail_info(&o->fields[i]);
        }
    } else if (o->serial != NULL) {
        printf(", \"serial\": \"");
        for (size_t i = 0; i < o->serial_length; i++) printf("%02x", o->serial[i]);
        printf("\"");
    }
    printf("}\n");
}

int main(int argc, char **argv) {
    int strict = 0, status = 0;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--strict") == 0) {
            strict = 1;
            continue;
        }
        FILE *in = fopen(argv[i], "rb");
        if (in == NULL) {
            perror(argv[i]);
            return 1;
        }
        struct x509_objects objects;
        x509_objects_open(&objects, in);
        objects.strict = strict;
        enum x509_found found;
        while (!x509_objects_ended(found = x509_objects_next(&objects))) {
            if (found != X509_FOUND_NOTE) print_item(found, &objects.item);
        }
        if (found != X509_FILE_END) status = 1;
        x509_objects_close(&objects);
        fclose(in);
    }
    return ferror(stdout) ? 1 : status;
}
