// Effect sets: the textures and models the stage's effect objects draw with.
// Every step returns 1 when there is nothing (more) to do, 0 while it waits.
#pragma once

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
