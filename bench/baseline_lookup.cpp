// The plain lookup, compiled apart from the benchmarks so that, like the
// module's, every call to it is a real call.
#include "baseline_lookup.h"

#include "reference_lookup.h"

int baseline_lookup(char *name, BIT_STRING_BITNAME *tbl) { return reference_num_asc(name, tbl); }
