// The file system's counts for tests: host files opened since start-up, and
// those open now.
#pragma once

#include "platform/cri/cri.h"

struct CriFsHostFileCounts {
    CriSint64 opened;  // opens since the program started
    CriSint64 open;    // files open now
};
CriFsHostFileCounts criFsTest_HostFileCounts();
