// Whole files as strings, for the tests that read fixtures or write
// scratch files.
#ifndef BITNAMES_TESTS_SUPPORT_FILES_H
#define BITNAMES_TESTS_SUPPORT_FILES_H

#include <fstream>
#include <sstream>
#include <string>

namespace bitnames_test {

// The bytes of the file at path; "" when it cannot be read.
inline std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void spit(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace bitnames_test

#endif
