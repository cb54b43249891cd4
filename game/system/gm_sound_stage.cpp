#include "game/system/gm_sound_stage.h"

// Stands in for the stage sound until the game sound control exists: the
// banks are ready at once and nothing plays.

GM_SOUND_STAGE gmSoundStage;

void gmSoundLoadBanks() {}
int gmSoundBanksReady() { return 1; }
void gmSoundReleaseBanks() {}
void gmSoundInit() {}
void gmSoundExit() {}
void gmSoundPlayStageMusic() {}
void gmSoundPlayJingle(int) {}
void gmSoundPlayPowerUp(int) {}
void gmSoundPlayClearJingle() {}
void gmSoundPlayFinalClearJingle() {}
void gmSoundPlayGameOverJingle() {}
void gmSoundPlay1upJingle() {}
void gmSoundStartSuperMusic() {}
void gmSoundEndSuperMusic() {}
void gmSoundStartInvincibleMusic() {}
void gmSoundEndInvincibleMusic() {}
void gmSoundStartDrownMusic() {}
void gmSoundEndDrownMusic() {}
void gmSoundPlayFinalBossMusic() {}
void gmSoundPlayBoss2Music() {}
void gmSoundPlaySpeedUpMusic() {}
void gmSoundStartAfterBossMusic() {}
void gmSoundFadeVolume(GS_BGM_PLAYER**, float, float, int32_t) {}
void gmSoundPauseAll() {}
void gmSoundResumeAll() {}
