// Bosses: each boss builds its data from the loaded boss archive and releases
// it again; the final zone's stage light.
#pragma once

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
