// Special-stage entry (scene 11) and control.
#pragma once

void gmSpecialStageStart();

// The control task "SPL_STG_CTRL" of a special stage's play.
void gmSpecialCtrlCreate();
void gmSpecialCtrlKill();
