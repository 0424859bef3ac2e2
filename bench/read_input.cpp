// Reads one input through input::OpenInput, as every command of the command line does, into
// nothing, and prints how many bytes came out. Times the input layer alone: decompression
// included, no analysis.
//
//     read_input FILE      ("-" for standard input)
#include <cstdio>
#include <memory>
#include <vector>

#include "input/open_input.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_input FILE\n");
        return 2;
    }
    input::Opened opened = input::OpenInput(argv[1]);
    if (!opened) {
        std::fprintf(stderr, "read_input: %s: %s\n", argv[1], opened.error.c_str());
        return 1;
    }
    std::vector<char> buffer(std::size_t{1} << 16);  // The block size the readers use.
    long long total = 0;
    for (std::ptrdiff_t got; (got = opened.source->Read(buffer.data(), buffer.size())) != 0;) {
        if (got < 0) {
            std::fprintf(stderr, "read_input: %s: %s\n", argv[1],
                         opened.source->Error().c_str());
            return 1;
        }
        total += got;
    }
    std::printf("%lld\n", total);
    return 0;
}
