// The datakit command.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_stage.h"

namespace {
// Turns a command line into one call of a datakit writer: a sample data set or the files of one
// stage, written into a given directory. Exit status is 0 on success, 1 when a writer fails and 2
// for a command line it cannot use.
int usage() {
    std::fprintf(stderr,
                 "usage: datakit sample DIR    write main.conf and the sample data set into DIR\n"
                 "       datakit stage N DIR   write every file stage N (0-29) loads into DIR\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    if (std::strcmp(argv[1], "sample") == 0) {
        if (argc != 3) {
            return usage();
        }
        if (!dkWriteSample(argv[2])) {
            return 1;
        }
        std::printf("datakit: sample data written to %s\n", argv[2]);
        return 0;
    }
    if (std::strcmp(argv[1], "stage") == 0) {
        if (argc != 4) {
            return usage();
        }
        char* end = nullptr;
        const long stage = std::strtol(argv[2], &end, 10);
        // Without digits end stays at the start, and "7x" leaves it on the x; both are refused.
        if (end == argv[2] || *end != 0) {
            return usage();
        }
        std::string root = argv[3];
        // "out" becomes "out/". An empty DIR stays empty, since a slash alone would mean the
        // filesystem root.
        if (!root.empty() && root.back() != '/') {
            root += '/';
        }
        if (!dkWriteStageFiles(root, static_cast<int>(stage))) {
            return 1;
        }
        std::printf("datakit: the files of stage %ld written to %s\n", stage, argv[3]);
        return 0;
    }
    return usage();
}
