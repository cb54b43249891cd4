// Scripted cut-scene stage (scene 17).
#pragma once

void gmCutsceneStart(void* param);
