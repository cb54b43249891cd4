#include "game/enemy/gm_boss.h"

// The bosses come with their own subsystem; until then there is no boss data.

void gmBoss1Build() {}
void gmBoss2Build() {}
void gmBoss3Build() {}
void gmBoss4Build() {}
void gmBossFinalBuild() {}
void gmBoss1Flush() {}
void gmBoss2Flush() {}
void gmBoss3Flush() {}
void gmBoss4Flush() {}
void gmBossFinalFlush() {}

void gmBossFinalSetLight() {}
