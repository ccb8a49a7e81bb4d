/*
 * The header of the X.509 tables under its first name: it holds them all
 * now, with those of other types (bitnames/tables.h).
 */
#ifndef BITNAMES_X509_TABLES_H
#define BITNAMES_X509_TABLES_H

#include "bitnames/tables.h"

#endif /* BITNAMES_X509_TABLES_H */
