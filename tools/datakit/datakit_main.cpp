// The datakit command.
#include <cstdio>
#include <cstring>

#include "tools/datakit/datakit.h"

namespace {
int usage() {
    std::fprintf(stderr,
                 "usage: datakit sample DIR    write main.conf and the sample data set into DIR\n");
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
    return usage();
}
