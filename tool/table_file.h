/*
 * The type that --table FILE[:NAME] gives names, value and list: the
 * bit-name table of a BIT STRING type's ASN.1 definition, read from a file
 * (asn1/bit_table.h says what is read, and what refused).
 */
#ifndef BITNAMES_TOOL_TABLE_FILE_H
#define BITNAMES_TOOL_TABLE_FILE_H

#include <optional>
#include <string>

#include "asn1/bit_table.h"
#include "bitnames/tables.h"
#include "report.h"

namespace bitnames::tool {

// Holds the type read, which points into it: it neither copies nor moves.
class TableFile {
  public:
    TableFile() = default;
    TableFile(const TableFile &) = delete;
    TableFile &operator=(const TableFile &) = delete;

    /*
     * Reads, once, the type that argument (as main has it) names: the path
     * of a file that holds one definition, or FILE:NAME for the definition
     * of NAME in FILE. The argument is split at its last ':' only when it is
     * not itself the path of a file, so that a file whose name holds a colon
     * is read whole. Returns the type, which lives as long as this and
     * argument: name and title the type's reference ("KeyUsage"), source the
     * file as given, both tables the entries read, min_bits its size rule.
     * nullptr when reported:
     *   - "bitnames: FILE: the system's reason" (Report::file_failed): status 2
     *     when it does not exist, 1 when it cannot be read;
     *   - "bitnames: FILE:LINE:COLUMN: why" for a fault of the definition, or
     *     "bitnames: FILE: why" when the fault is the whole file's (no
     *     definition, several and no NAME, none of NAME), status 2;
     *   - "bitnames: ARGUMENT: no type name after the last ':'", status 2;
     *   - out of memory, status 1.
     */
    const bitnames_type *read(Report &report, const char *argument);

  private:
    std::optional<asn1::Table> table_;
    std::string path_;  // the file's part of the argument, when it was split
    bitnames_type type_{};
};

}  // namespace bitnames::tool

#endif  // BITNAMES_TOOL_TABLE_FILE_H
