// Without libFuzzer (a GCC build), a fuzz target is a program that runs each file it is given,
// or every file of each folder it is given, through the target once: the tests replay the seed
// corpora and every input a fuzzer once found.
//
//   <target>_fuzz FILE|FOLDER...

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int Run(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    int ran = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path given(argv[i]);
        std::error_code ec;
        if (fs::is_directory(given, ec)) {
            std::vector<fs::path> files;
            for (const auto& e : fs::recursive_directory_iterator(given, ec))
                if (e.is_regular_file()) files.push_back(e.path());
            for (const auto& f : files) ran += Run(f);
        } else if (fs::is_regular_file(given, ec)) {
            ran += Run(given);
        } else {
            std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
            return 2;
        }
    }
    // Inputs of every size the targets cut at, without a file for each.
    static const uint8_t kEdges[] = {0x00, 0x1f, 0x8b, 0x08, 0xff, 0x7f, 0x00, 0x00, 0x00, 0x01, '=', '\n'};
    for (size_t n = 0; n <= sizeof kEdges; ++n, ++ran) LLVMFuzzerTestOneInput(kEdges, n);
    std::printf("%d inputs ran\n", ran);
    return 0;
}
