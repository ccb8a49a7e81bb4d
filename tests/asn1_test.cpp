// The bit-table reader: tables read from ASN.1 as RFCs write it, the long
// names it makes, and every fault it refuses, with its line and column.

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "asn1/bit_table.h"
#include "asn1/long_name.h"
#include "bitnames/tables.h"
#include "failing_allocator.h"

namespace {

using bitnames::Failure;
using bitnames::asn1::long_name;
using bitnames::asn1::read_bit_table;
using bitnames::asn1::Table;

// Pins the rule by which long_name splits an identifier into words. A word starts after a hyphen,
// at a capital after a lower-case letter, and wherever letters and digits meet, and its first
// letter is raised. In a run of capitals the last one starts a new word if a lower-case letter
// follows it. The first letter counts as a capital: "cRLSign" is taken as "CRLSign" and splits
// into "CRL Sign", "eMail" gives "E Mail", but "xY" stays one word, "XY", since nothing in lower
// case follows the Y.
TEST(LongName, WordsOfTheIdentifierCapitalised) {
    const struct {
        const char *identifier, *long_name;
    } cases[] = {
        {"digitalSignature", "Digital Signature"},
        {"keyCertSign", "Key Cert Sign"},
        {"cRLSign", "CRL Sign"},
        {"cACompromise", "CA Compromise"},
        {"aACompromise", "AA Compromise"},
        {"hw-authent", "Hw Authent"},
        {"ticket-checksum", "Ticket Checksum"},
        {"id-pkix", "Id Pkix"},
        {"badPOP", "Bad POP"},
        {"unused7", "Unused 7"},
        {"sha256WithRSAEncryption", "Sha 256 With RSA Encryption"},
        {"sslCA", "Ssl CA"},
        {"eMail", "E Mail"},
        {"aBc", "A Bc"},
        {"xY", "XY"},
        {"x", "X"},
        {"KeyUsage", "Key Usage"},
        {"a1b", "A 1 B"},
    };
    // EXPECT rather than ASSERT, so one wrong name does not hide the rows after it; the identifier
    // is streamed to tell which row failed.
    for (const auto &c : cases) EXPECT_EQ(long_name(c.identifier), c.long_name) << c.identifier;
}

// A table as one string: "bit sname lname; ...", and its size rule.
// The C array ends the entries with the terminator.
std::string rows_of(const Table &table) {
    // Besides building the string, this checks the table's C side, so each test that compares rows
    // also checks the terminator and that both views agree.
    std::string rows;
    for (const BIT_STRING_BITNAME &e : table.entries()) {
        // Both names are appended as C strings, so an entry with a null sname or lname must not
        // get here. Each row ends in ';', the last included: bits 0 and 1 named a and b give "0 a
        // A;1 b B;".
        rows += std::to_string(e.bitnum) + " " + e.sname + " " + e.lname + ";";
    }
    // entries() leaves the terminator out, so its size is also the terminator's index in
    // c_entries().
    const size_t count = table.entries().size();
    // The two views must be one array and not two copies; otherwise the module, which gets the
    // pointer, and C++ callers could see different entries.
    EXPECT_EQ(table.c_entries(), table.entries().data());
    // Index count is one past what entries() covers. Reading it is valid only because the table
    // stores a terminator there: bit number -1 and both names null.
    EXPECT_EQ(table.c_entries()[count].bitnum, -1);
    EXPECT_EQ(table.c_entries()[count].lname, nullptr);
    EXPECT_EQ(table.c_entries()[count].sname, nullptr);
    return rows;
}

// Lets the case tables below write nullptr for "no name asked for". The result converts to true
// when it holds a table, reached with * and ->, and otherwise holds a Fault, reached with
// problem().
auto read(const std::string &text, const char *name) {
    // A string_view must not be built from a null pointer, so null becomes an empty optional
    // instead. An empty optional asks for the text's only definition; with two in the text the
    // reading is refused.
    return read_bit_table(text,
                          name == nullptr ? std::nullopt : std::optional<std::string_view>(name));
}

// A refusal as the tool shows it: LINE:COLUMN: MESSAGE, or MESSAGE alone.
std::string fault_of(const bitnames::asn1::Fault &fault) {
    // The message does not carry the fault's own place; that is kept apart in fault.at. A message
    // may still quote a second place, such as where a bit was first named.
    std::string message = fault.problem.message();
    // Some faults belong to no one spot, such as an empty text or running out of memory, and have
    // no place to print.
    if (!fault.at) return message;
    return std::to_string(fault.at->line) + ":" + std::to_string(fault.at->column) + ": " + message;
}

// Keeps the RFC's indentation, the object identifier before the type, and a comment that runs over
// two lines between two bits, since a user would paste it that way. The first definition is a
// value and must be passed over.
const char kKeyUsage[] =
    "   id-ce-keyUsage OBJECT IDENTIFIER ::=  { id-ce 15 }\n"
    "\n"
    "      KeyUsage ::= BIT STRING {\n"
    "           digitalSignature        (0),\n"
    "           nonRepudiation          (1), -- recent editions of X.509 have\n"
    "                                -- renamed this bit to contentCommitment\n"
    "           keyEncipherment         (2),\n"
    "           dataEncipherment        (3),\n"
    "           keyAgreement            (4),\n"
    "           keyCertSign             (5),\n"
    "           cRLSign                 (6),\n"
    "           encipherOnly            (7),\n"
    "           decipherOnly            (8) }\n";

// What rows_of gives for kKeyUsage: bit number, short name as written, then the long name made
// from it. The short name has no spaces, so the rest of a row up to ';' is the long name.
const char kKeyUsageRows[] =
    "0 digitalSignature Digital Signature;1 nonRepudiation Non Repudiation;"
    "2 keyEncipherment Key Encipherment;3 dataEncipherment Data Encipherment;"
    "4 keyAgreement Key Agreement;5 keyCertSign Key Cert Sign;6 cRLSign CRL Sign;"
    "7 encipherOnly Encipher Only;8 decipherOnly Decipher Only;";

// RFC 4120 section 5.2.8 and 5.3 as they stand: TicketFlags names its bits
// in comments only.
const char kKerberos[] =
    "   KerberosFlags   ::= BIT STRING (SIZE (32..MAX))\n"
    "                       -- minimum number of bits shall be sent,\n"
    "                       -- but no fewer than 32\n"
    "\n"
    "   TicketFlags     ::= KerberosFlags\n"
    "           -- reserved(0),\n"
    "           -- forwardable(1),\n"
    "           -- forwarded(2),\n";

// TicketFlags written as a BIT STRING with named bits and KerberosFlags'
// size constraint.
const char kTicketFlags[] =
    "TicketFlags ::= BIT STRING {\n"
    "        reserved(0),\n"
    "        forwardable(1),\n"
    "        forwarded(2),\n"
    "        proxiable(3),\n"
    "        proxy(4),\n"
    "        may-postdate(5),\n"
    "        postdated(6),\n"
    "        invalid(7),\n"
    "        renewable(8),\n"
    "        initial(9),\n"
    "        pre-authent(10),\n"
    "        hw-authent(11),\n"
    "-- the following are new since 1510\n"
    "        transited-policy-checked(12),\n"
    "        ok-as-delegate(13)\n"
    "} (SIZE (32..MAX))\n";

// A module around two definitions, with what must be passed over: the
// header, IMPORTS and EXPORTS, a component with named bits inside a
// SEQUENCE, values, an object identifier, strings and comments holding
// brackets and "::=".
const char kModule[] =
    "Example-Module { iso(1) identified-organization(3) dod(6) internet(1) 99 }\n"
    "DEFINITIONS IMPLICIT TAGS ::=\n"
    "BEGIN\n"
    "-- EXPORTS ALL --\n"
    "IMPORTS Name FROM PKIX1Explicit88 { iso(1) 1 } ;\n"
    "Holder ::= SEQUENCE {\n"
    "    flags BIT STRING { hidden(0) } DEFAULT { hidden },\n"
    "    note UTF8String DEFAULT \"{ not ::= BIT STRING { x(0) }\" }\n"
    "/* Block comments /* nest */, and hold } and ::= too */\n"
    "maxBits INTEGER ::= 32\n"
    "Flags ::= BIT STRING { b(1), a(0) } -- out of order\n"
    "Other ::= BIT STRING { x(0), y(7) } (SIZE (0..MAX))\n"
    "id-example OBJECT IDENTIFIER ::= { 1 2 3 }\n"
    "END\n";

// Each row gives a text, the type asked for, and the name, rows and minimum size expected. Bits
// come out in order of number whatever their order in the text: "b(1), a(0)" gives "0 a A;1 b B;".
// The minimum is the n of SIZE (n..MAX), and 0 when there is no constraint, so SIZE (0..MAX) reads
// the same as none. The largest row pairs bit 255 with SIZE (256..MAX), as bits count from 0.
TEST(BitTable, ReadsDefinitionsAsRfcsWriteThem) {
    const struct {
        const char *what;
        std::string text;
        const char *name;  // asked for, or nullptr
        const char *type;
        std::string rows;
        size_t min_bits;
    } cases[] = {
        {"RFC 5280's KeyUsage as it stands", kKeyUsage, nullptr, "KeyUsage", kKeyUsageRows, 0},
        {"KeyUsage by name", kKeyUsage, "KeyUsage", "KeyUsage", kKeyUsageRows, 0},
        {"TicketFlags with KerberosFlags' size", kTicketFlags, nullptr, "TicketFlags",
         "0 reserved Reserved;1 forwardable Forwardable;2 forwarded Forwarded;"
         "3 proxiable Proxiable;4 proxy Proxy;5 may-postdate May Postdate;"
         "6 postdated Postdated;7 invalid Invalid;8 renewable Renewable;9 initial Initial;"
         "10 pre-authent Pre Authent;11 hw-authent Hw Authent;"
         "12 transited-policy-checked Transited Policy Checked;"
         "13 ok-as-delegate Ok As Delegate;",
         32},
        {"beside RFC 4120's own text", std::string(kKerberos) + kTicketFlags, nullptr,
         "TicketFlags", "", 32},
        {"one of a module's two, ordered by bit", kModule, "Flags", "Flags", "0 a A;1 b B;", 0},
        {"the other, SIZE (0..MAX) is no minimum", kModule, "Other", "Other", "0 x X;7 y Y;", 0},
        {"comments and line breaks anywhere",
         "Odd -- a -- ::= -- b\n BIT /* c /* d */ */ STRING --\n{ -- e\n a -- f -- ( -- g\n 0 "
         "/**/) --\n, b\n(\n1\n)\n}\n-- h\n(SIZE--i\n(\t3 .. MAX -- j\n) )",
         nullptr, "Odd", "0 a A;1 b B;", 3},
        {"CR LF line ends, no final line break",
         "A ::= BIT STRING {\r\n  one (1), -- x\r\n  two (2)\r\n}", nullptr, "A",
         "1 one One;2 two Two;", 0},
        {"bits 0 and 255, SIZE (256..MAX)",
         "T ::= BIT STRING { first(0), last(255) } (SIZE (256..MAX))", nullptr, "T",
         "0 first First;255 last Last;", 256},
        {"an unchosen definition is not read", "A ::= BIT STRING { x(0) }\nB ::= BIT STRING { ! }",
         "A", "A", "0 x X;", 0},
        {"a '--' comment ended by CR, VT or FF as by LF",
         "A ::= BIT STRING { a(0), -- w\rb(1), -- x\vc(2), -- y\fd(3) -- z\n}", nullptr, "A",
         "0 a A;1 b B;2 c C;3 d D;", 0},
        {"a name that begins another", "A ::= BIT STRING { read(0), readOnly(1), r(2) }", nullptr,
         "A", "0 read Read;1 readOnly Read Only;2 r R;", 0},
        {"the name whole, not a reference it begins",
         "KeyUsageExt ::= BIT STRING { x(0) }\nKeyUsage ::= BIT STRING { a(0) }", "KeyUsage",
         "KeyUsage", "0 a A;", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = read(c.text, c.name);
        // Must be fatal, since the lines below dereference r. The fault is shown in the tool's
        // form, so a failing row tells where the reader stopped.
        ASSERT_TRUE(r) << fault_of(r.problem());
        EXPECT_STREQ(r->name(), c.type);
        // An empty rows string means the rows are not compared, not that the table is empty. It is
        // used where the same definition was already compared in the row before and only the
        // choice among types is at stake.
        if (!c.rows.empty()) {
            EXPECT_EQ(rows_of(*r), c.rows);
        }
        EXPECT_EQ(r->min_bits(), c.min_bits);
    }
}

// The module is handed pointers into the table's names, and the tool keeps
// them after it moves the table: they must move with it, short names (which
// a string would keep inside itself) included.
TEST(BitTable, NamesMoveWithTheTable) {
    // Declared outside the blocks below so that both outlive the tables they were moved from. The
    // checks then run after the sources are destroyed, when a pointer left behind in them would
    // dangle.
    std::optional<Table> constructed, assigned;
    {
        // The text is a temporary that is gone at the end of this statement, so the table's names
        // must be its own copies and not views of the text.
        auto r = read("T ::= BIT STRING { a(0), bc(1) }", nullptr);
        ASSERT_TRUE(r) << fault_of(r.problem());
        // Covers move construction; "a" and "bc" are short enough for a string to keep inside
        // itself, where a move changes their address.
        constructed.emplace(std::move(*r));
    }
    {
        auto r = read("U ::= BIT STRING { d(2) }", nullptr);
        auto replaced = read("W ::= BIT STRING { e(3) }", nullptr);
        ASSERT_TRUE(r && replaced);
        // Fills the optional with a live table first, so that the next line runs move assignment
        // over existing names instead of constructing a new table.
        assigned.emplace(std::move(*replaced));
        *assigned = std::move(*r);
    }
    // Other names where the old ones stood, had they stayed.
    const auto other = read("V ::= BIT STRING { xx(0), yy(1) }", nullptr);
    // This table stays alive through the checks below, so memory it has reused from the earlier
    // ones still holds "xx" and "yy" when the moved tables are read.
    ASSERT_TRUE(other);
    EXPECT_STREQ(constructed->name(), "T");
    EXPECT_EQ(rows_of(*constructed), "0 a A;1 bc Bc;");
    EXPECT_STREQ(assigned->name(), "U");
    EXPECT_EQ(rows_of(*assigned), "2 d D;");
}

// The table read from a type's definition is the installed table, but for
// the long names, which follow the rule.
TEST(BitTable, KerberosDefinitionIsTheInstalledTable) {
    // No name is needed although the text has three definitions: KerberosFlags names no bits and
    // the first TicketFlags is defined by reference, so only the last one is a BIT STRING type
    // with named bits.
    const auto r = read(std::string(kKerberos) + kTicketFlags, nullptr);
    ASSERT_TRUE(r) << fault_of(r.problem());
    // The installed types end with an entry whose name is null, so the search below stops there
    // when nothing matches.
    const bitnames_type *type = &bitnames_types[0];
    while (type->name != nullptr && std::strcmp(type->name, "ticket-flags") != 0) ++type;
    // Fatal, because at the end entry there is no type to compare with.
    ASSERT_NE(type->name, nullptr);
    EXPECT_EQ(r->min_bits(), type->min_bits);
    const auto entries = r->entries();
    size_t i = 0;
    // The installed table ends at a null lname. i is declared outside the loop because it is the
    // number of installed entries afterwards.
    for (; type->printing[i].lname != nullptr; ++i) {
        // Guards the indexing below: if the table read is shorter than the installed one, the test
        // ends here instead of reading past the span.
        ASSERT_LT(i, entries.size());
        EXPECT_EQ(entries[i].bitnum, type->printing[i].bitnum);
        EXPECT_STREQ(entries[i].sname, type->printing[i].sname);
    }
    // Catches the opposite case, a table read that has more bits than the installed one.
    EXPECT_EQ(i, entries.size());
}

// A place is that of the token at fault, not of the gap before it: in "A ::= BIT STRING { a 0 }"
// the '(' is wanted after column 20, but the fault is at the '0' in column 22. For something used
// twice it is the second use, with the first quoted in the message. For an unclosed bracket,
// string or comment it is the opening. At 65 brackets deep, "X ::= " takes 6 columns and the 65th
// '(' stands at 71, so 64 are still accepted.
TEST(BitTable, RefusesEachFaultWithItsPlace) {
    const struct {
        const char *what;
        std::string text;
        const char *name;
        // Both count from 1. A pair of zeros stands for a fault that must have no place.
        size_t line, column;
        // Compared whole, so a change of wording in the reader has to be made here too.
        std::string message;
    } cases[] = {
        // Syntax, in the definition read.
        {"no '('", "A ::= BIT STRING { a 0 }", nullptr, 1, 22,
         "expected '(' and the bit's number, found '0'"},
        {"no ','", "A ::= BIT STRING {\n  a(0)\n  b(1) }", nullptr, 3, 3,
         "expected ',' or '}', found 'b'"},
        {"no bits", "A ::= BIT STRING { }", nullptr, 1, 20,
         "expected a bit's name (an identifier that starts in lower case), found '}'"},
        {"a capital name", "A ::= BIT STRING { Bit(0) }", nullptr, 1, 20,
         "expected a bit's name (an identifier that starts in lower case), found 'Bit'"},
        {"an extension marker", "A ::= BIT STRING { a(0), ... }", nullptr, 1, 26,
         "expected a bit's name (an identifier that starts in lower case), found '...'"},
        {"a value reference", "A ::= BIT STRING { a(last) }", nullptr, 1, 22,
         "expected bit number, found 'last'"},
        {"a negative number", "A ::= BIT STRING { a(-1) }", nullptr, 1, 22,
         "expected bit number, found '-'"},
        {"no ')'", "A ::= BIT STRING { a(1 2) }", nullptr, 1, 24,
         "expected ')' after the bit's number, found '2'"},
        {"a byte quoted escaped", "A ::= BIT STRING { a(0), \x01 }", nullptr, 1, 26,
         "expected a bit's name (an identifier that starts in lower case), found '\\x01'"},
        {"a string", "A ::= BIT STRING { \"a\"(0) }", nullptr, 1, 20,
         "expected a bit's name (an identifier that starts in lower case), found a string"},
        {"a token of 40 bytes quoted whole",
         "A ::= BIT STRING { a(0) " + std::string(40, 'x') + " }", nullptr, 1, 25,
         "expected ',' or '}', found '" + std::string(40, 'x') + "'"},
        {"a token of 41 bytes cut", "A ::= BIT STRING { a(0) " + std::string(41, 'x') + " }",
         nullptr, 1, 25, "expected ',' or '}', found '" + std::string(40, 'x') + "...'"},
        {"a line feed in a string counts as a line",
         "Note ::= \"two\nlines\"\nA ::= BIT STRING { a(0), b(x) }", nullptr, 3, 28,
         "expected bit number, found 'x'"},
        // Numbers.
        {"a leading zero", "A ::= BIT STRING { a(01) }", nullptr, 1, 22,
         "a number with a leading zero, '01'"},
        {"bit 256", "A ::= BIT STRING { a(256) }", nullptr, 1, 22,
         "'256' is past 255, the largest bit number"},
        {"a number of 25 digits", "A ::= BIT STRING { a(1234567890123456789012345) }", nullptr, 1,
         22, "'1234567890123456789012345' is past 255, the largest bit number"},
        // Twice.
        {"a bit twice", "A ::= BIT STRING {\n a(3),\n b(3) }", nullptr, 3, 2,
         "bit 3 is named twice: 'a' (at 2:2) and 'b'"},
        {"a bit twice, not side by side", "A ::= BIT STRING { a(0), b(1), c(0) }", nullptr, 1, 32,
         "bit 0 is named twice: 'a' (at 1:20) and 'c'"},
        {"a name twice", "A ::= BIT STRING { a(0), a(1) }", nullptr, 1, 26,
         "'a' is used twice (first at 1:20)"},
        {"names alike", "A ::= BIT STRING { top-secret(0), topSecret(1) }", nullptr, 1, 35,
         "'topSecret' reads as 'top-secret' (at 1:20) once case and hyphens are ignored"},
        // The constraint.
        {"another constraint", "A ::= BIT STRING { a(0) } (CONSTRAINED BY {})", nullptr, 1, 28,
         "expected SIZE, the one constraint read, found 'CONSTRAINED'"},
        {"a word that begins with SIZE", "A ::= BIT STRING { a(0) } (SIZES (1..MAX))", nullptr, 1,
         28, "expected SIZE, the one constraint read, found 'SIZES'"},
        {"a size range", "A ::= BIT STRING { a(0) } (SIZE (1..4))", nullptr, 1, 37,
         "expected MAX: a size of n..MAX bits, found '4'"},
        {"a word that begins with MAX", "A ::= BIT STRING { a(0) } (SIZE (1..MAXIMUM))", nullptr, 1,
         37, "expected MAX: a size of n..MAX bits, found 'MAXIMUM'"},
        {"a fixed size", "A ::= BIT STRING { a(0) } (SIZE (32))", nullptr, 1, 36,
         "expected '..' and MAX, found ')'"},
        {"an extensible size", "A ::= BIT STRING { a(0) } (SIZE (32..MAX, ...))", nullptr, 1, 41,
         "expected ')' after MAX, found ','"},
        {"a size past 256", "A ::= BIT STRING { a(0) } (SIZE (257..MAX))", nullptr, 1, 34,
         "'257' is past 256, the largest minimum size"},
        {"two constraints", "A ::= BIT STRING { a(0) } (SIZE (1..MAX)) (SIZE (2..MAX))", nullptr, 1,
         43, "a second constraint: only SIZE (n..MAX) is read"},
        // The whole text.
        {"a '{' never closed", "A ::= BIT STRING {\n a(0),\n", nullptr, 1, 18,
         "a '{' that is never closed"},
        {"a '}' that closes nothing", "A ::= BIT STRING { a(0) } }", nullptr, 1, 27,
         "a '}' that closes nothing"},
        {"brackets crossed", "X ::= { ( ] }", nullptr, 1, 11,
         "a ']' where the bracket opened at 1:9 needs ')'"},
        {"a string never closed", "A ::= BIT STRING { a(0) }\nv UTF8String ::= \"a\n\"\"b", nullptr,
         2, 18, "a string that is never closed"},
        {"a comment never closed", "A ::= BIT STRING { a(0) }\n /* a /* b */", nullptr, 2, 2,
         "a comment that is never closed"},
        {"brackets 65 deep", "X ::= " + std::string(65, '(') + std::string(65, ')'), nullptr, 1, 71,
         "brackets nested deeper than 64"},
        // The choice.
        {"no definition", "Version ::= INTEGER { v1(0) }", nullptr, 0, 0,
         "no BIT STRING type with named bits"},
        {"an empty text", "", nullptr, 0, 0, "no BIT STRING type with named bits"},
        {"none inside brackets", "Outer ::= { Inner ::= BIT STRING { x(0) } }", nullptr, 0, 0,
         "no BIT STRING type with named bits"},
        {"RFC 4120's KerberosFlags alone", kKerberos, nullptr, 1, 4,
         "no BIT STRING type with named bits: 'KerberosFlags' names none"},
        {"RFC 4120's TicketFlags by name", kKerberos, "TicketFlags", 5, 4,
         "'TicketFlags' is not a BIT STRING type with named bits"},
        {"two and no name", kModule, nullptr, 12, 1,
         "a second BIT STRING type with named bits, 'Other', after 'Flags' (at 11:1): name "
         "the one to read"},
        {"no type of the name", kModule, "Nothing", 0, 0, "no BIT STRING type named 'Nothing'"},
        {"a name compared exactly", kModule, "flags", 0, 0, "no BIT STRING type named 'flags'"},
        {"a name compared whole", kModule, "Flag", 0, 0, "no BIT STRING type named 'Flag'"},
        {"a name missing beside a BIT STRING naming none", kKerberos, "Missing", 0, 0,
         "no BIT STRING type named 'Missing'"},
        {"a component is not a type", kModule, "Holder", 6, 1,
         "'Holder' is not a BIT STRING type with named bits"},
        {"of the name's two other types, the first", "X ::= INTEGER\nX ::= BOOLEAN", "X", 1, 1,
         "'X' is not a BIT STRING type with named bits"},
        {"two of the name", "A ::= BIT STRING { a(0) }\nA ::= BIT STRING { b(0) }", "A", 2, 1,
         "a second definition of 'A' (the first at 1:1)"},
        {"a fault after the definition", "A ::= BIT STRING { a(0) }\nB ::= SEQUENCE { ) }", "A", 2,
         18, "a ')' where the bracket opened at 2:16 needs '}'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = read(c.text, c.name);
        ASSERT_FALSE(r);
        // Refers into r, so it is valid only while r lives, here to the end of the loop's body.
        const bitnames::asn1::Fault &fault = r.problem();
        // Running out of memory is no fault of the text; this keeps it apart from the refusals the
        // rows describe.
        EXPECT_NE(fault.problem.why, Failure::no_memory);
        // Checks that a place is present exactly when the row names one. The two comparisons after
        // it turn an absent place into 0, which keeps them from dereferencing an empty optional.
        EXPECT_EQ(fault.at.has_value(), c.line != 0);
        EXPECT_EQ(fault.at ? fault.at->line : 0, c.line);
        EXPECT_EQ(fault.at ? fault.at->column : 0, c.column);
        EXPECT_EQ(fault.problem.message(), c.message);
    }
}

// The very first allocation of the reading fails, and the outcome must be a reported fault, not an
// exception that leaves read_bit_table.
TEST(BitTable, NoMemoryGivesNoTable) {
    if (!BITNAMES_OPERATOR_NEW_REPLACED) GTEST_SKIP() << "operator new is the sanitizer's here";

    // The optional holds the result in itself, so emplace needs no memory of its own. It is
    // declared out here so the result can be checked once allocation works again; gtest may
    // allocate. The call inside decltype is not evaluated.
    std::optional<decltype(read_bit_table(kKeyUsage))> r;
    {
        FailingAllocations failing(0);
        // Calls read_bit_table directly: read() would first build a std::string from this long
        // text, and that allocation would throw outside the reading under test.
        r.emplace(read_bit_table(kKeyUsage));
    }
    ASSERT_FALSE(*r);
    EXPECT_EQ(r->problem().problem.why, Failure::no_memory);
    EXPECT_FALSE(r->problem().at);
}

// Each allocation of a reading failing alone: the reading gives what it
// gives with memory, or says memory ran out, and keeps no block either way.
TEST(BitTable, EachAllocationFailingGivesNoMemoryOrTheSame) {
    if (!BITNAMES_OPERATOR_NEW_REPLACED) GTEST_SKIP() << "operator new is the sanitizer's here";

    // Two texts that give a table and two that are refused, because a refusal also allocates, for
    // its message, and must survive a failure there.
    const struct {
        const char *what;
        std::string text;
        const char *name;
    } cases[] = {
        {"a table", kKeyUsage, nullptr},
        {"a table with its size", kTicketFlags, "TicketFlags"},
        {"a fault of the text", "A ::= BIT STRING { a(0), top-secret(1), topSecret(2) }", nullptr},
        {"a fault of the choice", kModule, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The reference result, read with memory available. Rows or fault are reduced to one
        // string, so both kinds of outcome are compared the same way below.
        const auto normal = read(c.text, c.name);
        const std::string expected = normal ? rows_of(*normal) : fault_of(normal.problem());
        size_t allocations = 0;
        {
            // A limit no reading reaches: nothing fails, and the allocations are only counted.
            const FailingAllocations counting(SIZE_MAX);
            (void)read(c.text, c.name);
            // Read inside the block, while the counting object is still alive.
            allocations = FailingAllocations::count();
        }
        // With a count of 0 the loop below would not run and the test would pass without having
        // checked anything.
        ASSERT_GT(allocations, 0U);
        // Allocations are numbered from 0, so with 5 counted, k runs from 0 to 4 and each is made
        // to fail once. This relies on the reading allocating in the same order every time.
        for (size_t k = 0; k < allocations; ++k) {
            SCOPED_TRACE("allocation " + std::to_string(k));
            // Taken after the trace's string is built and before r holds anything, so what differs
            // at the end of the round comes from the reading alone.
            const long blocks = outstanding_blocks();
            std::optional<decltype(read(c.text, c.name))> r;
            {
                // Only allocation k fails and later ones succeed, which shows whether the reader
                // carries on wrongly after a failure, something hidden when all the following ones
                // fail too.
                const FailingAllocations failing(k, FailingAllocations::Mode::kOnlyThatOne);
                r.emplace(read(c.text, c.name));
            }
            // Giving up is accepted for any k, but only when reported as no_memory and without a
            // place, as the text is not to blame.
            if (!*r && r->problem().problem.why == Failure::no_memory) {
                EXPECT_FALSE(r->problem().at);
            } else {
                // If the reading got past the failed allocation, its outcome must be the normal
                // one. A shortened table, a cut message or a refusal turned into a table would all
                // show here or in the next comparison.
                EXPECT_EQ(static_cast<bool>(*r), static_cast<bool>(normal));
                EXPECT_EQ(*r ? rows_of(**r) : fault_of(r->problem()), expected);
            }
            // The table or fault owns memory, so it must be released before the blocks are counted
            // again.
            r.reset();
            // Equality shows that the blocks taken before the failure were given back, on the way
            // out of a reading cut short as well as after a full one.
            EXPECT_EQ(outstanding_blocks(), blocks);
        }
    }
}

}  // namespace
