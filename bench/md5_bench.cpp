// Hashes one file with Util::md5file and prints the digest like md5sum: "<digest>  <file>".
// bench/md5.sh compares its time with md5sum's on the same large file.

#include <cstdio>
#include <exception>

#include "util/Util/Util.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    try {
        std::printf("%s  %s\n", rook::Util::md5file(argv[1]).c_str(), argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
