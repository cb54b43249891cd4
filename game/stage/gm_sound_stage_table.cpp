// The stage's cue names: the song of every stage id, its speed-up version,
// the song after each zone kind's boss, the jingles, and the wait before the
// after-boss song.
#include "game/stage/gm_sound_stage.h"

constexpr const char* gmSoundSongTable[GM_SOUND_SONG_COUNT] = {
    // 0-29: the stage songs
    "snd_sng_z1a1",
    "snd_sng_z1a2",
    "snd_sng_z1a3",
    "snd_sng_boss1",  // zone 1
    "snd_sng_z2a1",
    "snd_sng_z2a2",
    "snd_sng_z2a3",
    "snd_sng_boss1",  // zone 2
    "snd_sng_z3a1",
    "snd_sng_z3a2",
    "snd_sng_z3a3",
    "snd_sng_boss1",  // zone 3
    "snd_sng_z4a1",
    "snd_sng_z4a2",
    "snd_sng_z4a3",
    "snd_sng_boss1",  // zone 4
    "snd_sng_boss2",
    "snd_sng_boss2",
    "snd_sng_boss2",
    "snd_sng_boss2",  // final stages
    "snd_sng_boss2",  //
    "snd_sng_special",
    "snd_sng_special",
    "snd_sng_special",
    "snd_sng_special",  // special
    "snd_sng_special",
    "snd_sng_special",
    "snd_sng_special",  //
    "snd_jin_clear_final",
    "snd_sng_cutscene",  // 28, 29
    // 30-59: the speed-up versions, 30 + stage id
    "snd_sng_z1a1_speedup",
    "snd_sng_z1a2_speedup",
    "snd_sng_z1a3_speedup",
    "snd_sng_boss1",
    "snd_sng_z2a1_speedup",
    "snd_sng_z2a2_speedup",
    "snd_sng_z2a3_speedup",
    "snd_sng_boss1",
    "snd_sng_z3a1_speedup",
    "snd_sng_z3a2_speedup",
    "snd_sng_z3a3_speedup",
    "snd_sng_boss1",
    "snd_sng_z4a1_speedup",
    "snd_sng_z4a2_speedup",
    "snd_sng_z4a3_speedup",
    "snd_sng_boss1",
    "snd_sng_boss2",
    "snd_sng_boss2",
    "snd_sng_boss2",
    "snd_sng_boss2",
    "snd_sng_boss2",
    "snd_sng_special",
    "snd_sng_special",
    "snd_sng_special",
    "snd_sng_special",
    "snd_sng_special",
    "snd_sng_special",
    "snd_sng_special",  //
    "snd_jin_clear_final",
    "snd_sng_z1a1",  // 58, 59
    // 60-65: after the boss, 60 + zone kind
    "snd_sng_z1a3",
    "snd_sng_z2a1",
    "snd_sng_z3a3",
    "snd_sng_z4a2",
    "snd_sng_boss2",
    "snd_sng_special",
};

constexpr const char* gmSoundJingleTable[GM_SOUND_JINGLE_COUNT] = {
    "snd_jin_1up",     "snd_jin_clear",      "snd_jin_clear",
    "snd_jin_emerald", "snd_jin_invincible", "snd_jin_new_record",
    "snd_jin_obore",   "snd_jin_gameover",   "snd_jin_supervelko",
};

constexpr int32_t gmSoundAfterBossWait[GM_SOUND_ZONE_KINDS] = {180, 180, 180, 180, 180, 180};
