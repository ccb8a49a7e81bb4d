// A C++ program built as the failing tool is (bitnames_interposed_program):
// its allocations are the C++ runtime's operator new, one before main (a
// static initialiser's) and the others a string growing in main. It says
// "out of memory" and exits with 1 when the runtime throws std::bad_alloc;
// otherwise it prints both strings' lengths.

#include <stdio.h>

#include <new>
#include <string>

namespace {

// Past any string's inline buffer: an allocation before main, on purpose.
const std::string kBeforeMain(100, 'b');  // NOLINT(cert-err58-cpp)

}  // namespace

int main() {
    try {
        std::string grown;
        for (int i = 0; i < 1000; ++i) grown += 'x';
        printf("%zu %zu\n", kBeforeMain.size(), grown.size());
    } catch (const std::bad_alloc &) {
        fputs("interposed_new_probe: out of memory\n", stderr);
        return 1;
    }
    return 0;
}
