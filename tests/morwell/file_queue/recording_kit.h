// A kit file system that records what the file layer asks of it, with
// switches for the cases a test needs (failed reads, held loads).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct RecordingKit {
    std::map<std::string, std::string> files;  // by path with '/' separators
    std::vector<std::string> loads;            // paths as handed to each load
    std::map<std::string, int64_t> sizes;      // sizes reported instead of the contents' own
    int stops = 0;
    int failLoads = 0;       // so many loads end in an error
    bool holdLoads = false;  // loads stay loading while set
    // Heap double.
    int heapBlocks = 0;
    int alignedBlocks = 0;
    bool heapFails = false;
    int soundSteps = 0;
};

RecordingKit& recordingKit();
void resetRecordingKit();
