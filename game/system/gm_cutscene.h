// Scripted cut-scene stage (scene 17).
#pragma once

void gmCutsceneStart(void* param);

// The control task "CUTSCENE_MAIN" of the cut-scene stage's play.
void gmCutsceneCreate();
void gmCutsceneKill();
