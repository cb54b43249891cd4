// Least body of motion instances until the framework's motion module lands:
// no instance is made, so models show their rest pose.
#include "library/morwell/source/library/ky_motion.h"

KY_MOTION_INST* kyMotionCreate(ZUS_OBJECT*, int, int, uint32_t) { return nullptr; }
void kyMotionDestroy(KY_MOTION_INST*) {}
int kyMotionAttachFile(KY_MOTION_INST*, int, void*, size_t) { return 0; }
int kyMotionAttachArchive(KY_MOTION_INST*, int, void*) { return 0; }
int kyMotionAttachMaterialFile(KY_MOTION_INST*, int, void*, size_t) { return 0; }
int kyMotionAttachMaterialArchive(KY_MOTION_INST*, int, void*) { return 0; }
