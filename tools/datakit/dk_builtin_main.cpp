// Writes the archive built into the program as C++ initialiser text:
// `datakit_builtin OUT`.
#include <cstdio>

#include "tools/datakit/dk_boot.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: datakit_builtin OUT\n");
        return 2;
    }
    const DkBytes archive = dkWriteBuiltinArchive();
    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr || archive.empty()) {
        std::fprintf(stderr, "datakit_builtin: cannot write %s\n", argv[1]);
        return 1;
    }
    for (size_t i = 0; i < archive.size(); ++i)
        std::fprintf(out, "0x%02X,%c", archive[i], i % 16 == 15 ? '\n' : ' ');
    std::fprintf(out, "\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
