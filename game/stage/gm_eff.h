// Effect sets: the textures and models the stage's effect objects draw with.
// Every step returns 1 when there is nothing (more) to do, 0 while it waits.
#pragma once

#include <cstdint>

// The common set, built with every stage.
void gmEffRequestCommonSetBuild();
int gmEffStepCommonSetBuild();
// The zone, enemy and boss-common sets.
int gmEffStepZoneSetBuild();
int gmEffStepEnemySetBuild();
int gmEffStepBossCommonBuild();
int gmEffStepZoneSetRelease();
// The sets boss code registers one by one.
int gmEffStepBossFileSetBuild();
int gmEffStepBossFileSetRelease();
// Forgets the registered boss sets without releasing them.
void gmEffResetBossFileSets();

struct GM_OBJ_WORK;

// A new object of the common effect table (kind 0-102), attached to the
// parent (or none); the caller may then set its routines, offsets and flags.
// Null when it cannot be made.
GM_OBJ_WORK* gmEffCreate(int32_t kind, GM_OBJ_WORK* parent);
// The same from the boss effect table.
GM_OBJ_WORK* gmEffCreateBossEffect(int32_t kind, GM_OBJ_WORK* parent);
// Starts releasing every registered boss file set.
void gmEffReleaseBossFileSets();
