#include "game/stage/gm_msg.h"

// The message windows come with the stage world; until then none opens.

void gmMsgRelease() {}
int gmMsgShouldShow() { return 0; }
void gmMsgMgrCreate() {}
void gmMsgBuildStart() {}
int gmMsgBuildStep() { return 1; }
void gmMsgReleaseStart() {}
int gmMsgReleaseStep() { return 1; }
