/*
 * The floor of the tool benchmark: a plain C program that does the final job
 * of `bitnames names` and `bitnames value` for key usage over well-formed
 * input, as directly as C allows: getline into one buffer, a table loop with
 * strcmp, one fwrite a line. It checks nothing that the benchmark's input
 * does not need, and its output is byte for byte the tool's.
 *
 *   bitnames_floor names < values    bitnames_floor value < lists
 */
#define _POSIX_C_SOURCE 200809L /* getline */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

struct bit_name {
    int bit;
    const char *long_name;
    const char *normal; /* the short name as the tool reads it: lower case */
    const char *normal_long;
};

static const struct bit_name key_usage[] = {
    {0, "Digital Signature", "digitalsignature", "digitalsignature"},
    {1, "Content Commitment", "contentcommitment", "contentcommitment"},
    {2, "Key Encipherment", "keyencipherment", "keyencipherment"},
    {3, "Data Encipherment", "dataencipherment", "dataencipherment"},
    {4, "Key Agreement", "keyagreement", "keyagreement"},
    {5, "Certificate Sign", "keycertsign", "certificatesign"},
    {6, "CRL Sign", "crlsign", "crlsign"},
    {7, "Encipher Only", "encipheronly", "encipheronly"},
    {8, "Decipher Only", "decipheronly", "decipheronly"},
    {1, "Non Repudiation", "nonrepudiation", "nonrepudiation"},
};
enum { PRINTED = 9, ENTRIES = sizeof key_usage / sizeof key_usage[0] };

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return (c | 0x20) - 'a' + 10;
}

/* Names of the bits of one value: content octets, or the DER encoding
 * when it is one. */
static size_t names_line(const char *hex, size_t length, char *out) {
    unsigned char octets[64];
    size_t n = 0;
    for (size_t i = 0; i + 1 < length && n < sizeof octets; i += 2) {
        octets[n++] = (unsigned char)(hex_digit(hex[i]) << 4 | hex_digit(hex[i + 1]));
    }
    const unsigned char *content = octets;
    if (n >= 3 && octets[0] == 0x03 && octets[1] == n - 2) content += 2, n -= 2;
    size_t at = 0;
    for (int i = 0; i < PRINTED; i++) {
        const int bit = key_usage[i].bit;
        if ((size_t)bit / 8 + 1 >= n || !(content[1 + bit / 8] & (0x80 >> (bit % 8)))) continue;
        if (at > 0) out[at++] = ',', out[at++] = ' ';
        const size_t name = strlen(key_usage[i].long_name);
        memcpy(out + at, key_usage[i].long_name, name);
        at += name;
    }
    out[at++] = '\n';
    return at;
}

static size_t value_line(const char *list, size_t length, char *out) {
    unsigned char bits[2] = {0, 0};
    char normal[64];
    for (size_t start = 0; start < length;) {
        size_t end = start, n = 0;
        while (end < length && list[end] != ',') {
            const char c = list[end++];
            if (c == ' ' || c == '_' || c == '-' || c == '\t') continue;
            if (n + 1 < sizeof normal) normal[n++] = (char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        normal[n] = '\0';
        for (int i = 0; i < ENTRIES; i++) {
            if (strcmp(key_usage[i].normal, normal) == 0 ||
                strcmp(key_usage[i].normal_long, normal) == 0) {
                bits[key_usage[i].bit / 8] |= (unsigned char)(0x80 >> (key_usage[i].bit % 8));
                break;
            }
        }
        start = end + 1;
    }
    const size_t used = bits[1] != 0 ? 2 : bits[0] != 0 ? 1 : 0;
    unsigned unused = 0;
    if (used > 0) {
        while (!(bits[used - 1] & (1u << unused))) unused++;
    }
    static const char digits[] = "0123456789abcdef";
    size_t at = 0;
    out[at++] = '0';
    out[at++] = digits[unused];
    for (size_t i = 0; i < used; i++) {
        out[at++] = digits[bits[i] >> 4];
        out[at++] = digits[bits[i] & 15];
    }
    out[at++] = '\n';
    return at;
}

int main(int argc, char **argv) {
    const int names = argc > 1 && strcmp(argv[1], "names") == 0;
    char *line = NULL, out[256];
    size_t capacity = 0;
    for (ssize_t got; (got = getline(&line, &capacity, stdin)) > 0;) {
        size_t length = (size_t)got;
        if (line[length - 1] == '\n') length--;
        const size_t n = names ? names_line(line, length, out) : value_line(line, length, out);
        if (fwrite(out, 1, n, stdout) != n) return 1;
    }
    free(line);
    return fclose(stdout) != 0;
}
