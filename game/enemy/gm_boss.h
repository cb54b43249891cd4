// Bosses: each boss builds its data from the loaded boss archive and releases
// it again; the final zone's stage light.
#pragma once

#include <cstdint>

void gmBoss1Build();
void gmBoss2Build();
void gmBoss3Build();
void gmBoss4Build();
void gmBossFinalBuild();
void gmBoss1Flush();
void gmBoss2Flush();
void gmBoss3Flush();
void gmBoss4Flush();
void gmBossFinalFlush();

void gmBossFinalSetLight();

struct GM_OBJ_WORK;
struct GM_SNM_CAPTURE;

// Places an object at captured node `item` of a capture hook: its position
// from the node's translation (y negated); with the rotate flag the model
// turns with the node. The offset matrix may be null.
void gmBossSetObjectToNode(GM_OBJ_WORK* obj, GM_SNM_CAPTURE* hook, int32_t item,
                           const float* offset, int rotate);
// The same for an effect object, whose rotation always follows.
void gmBossSetEffectToNode(GM_OBJ_WORK* effect, GM_SNM_CAPTURE* hook, int32_t item,
                           const float* offset);
// Unhooks every node hook of the object's model.
void gmBossClearNodeHooks(GM_OBJ_WORK* obj);
