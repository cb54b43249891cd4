// The sample sound files: the effects cue sheet, the music cue sheet and its
// streaming archive. The waveforms are placeholders (silent bytes) until the
// sound encoding exists; the cue names are those the game plays.
#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_sound.h"

namespace {

const char* const kEffectCues[] = {
    "Attention",   "Barrier",     "BigRock1",    "BigRock2",    "BigRock3",    "BigRock4",
    "BigRock5",    "Boss0_01",    "Boss0_02",    "Boss0_03",    "Boss1_01",    "Boss1_02",
    "Boss1_03",    "Boss1_04",    "Boss1_05",    "Boss2_01",    "Boss2_02",    "Boss2_03",
    "Boss2_05",    "Boss2_06",    "Boss3_01",    "Brake",       "BreakGround", "BreakOBJ",
    "BreakWall",   "Breathe",     "Cancel",      "CandleStick", "Cannon1",     "Cannon2",
    "Cannon3",     "Cards1",      "Cards2",      "Cards3",      "Cards4",      "Cards5",
    "Catapult",    "Catapult1",   "Countdown",   "Cursol",      "Damage1",     "Damage2",
    "Damage3",     "DashPanel",   "Dova_Logo",   "Dynamite",    "Enemy",       "FinalBoss11",
    "Fluid1",      "Fluid2",      "Fuse",        "Gear",        "Gear2",       "Gleamor",
    "GoalPanel",   "Homing",      "Jump",        "LockedOn",    "Lorry",       "Lorry3",
    "Lorry4",      "Lorry6",      "Marker",      "Metal_Velko", "MovingWall",  "MovingWall3",
    "MovingWall4", "Nusk",        "Ok",          "Pause",       "PipeIn",      "PipeMoving",
    "PipeOut",     "Piston1",     "Piston2",     "Pulley",      "Quorrindel1", "Quorrindel2",
    "Quorrindel3", "Quorrindel4", "Quorrindel5", "Quorrindel6", "Quorrindel7", "Result1",
    "Ring",        "Ring2",       "Rocket",      "Seesaw",      "Spear",       "Special1",
    "Special3",    "Special4",    "Special5",    "Special7",    "Spin",        "Spine",
    "Spray",       "Spring",      "Steam",       "Sting",       "Switch",      "Transform",
    "Warning",     "Wepa",        "Window",      "WorldMap1",
};

const char* const kMusicCues[] = {
    "snd_jin_1up",        "snd_jin_clear",        "snd_jin_clear_final", "snd_jin_emerald",
    "snd_jin_gameover",   "snd_jin_invincible",   "snd_jin_new_record",  "snd_jin_obore",
    "snd_jin_supervelko", "snd_sng_boss1",        "snd_sng_boss2",       "snd_sng_cutscene",
    "snd_sng_ending",     "snd_sng_final",        "snd_sng_menu",        "snd_sng_special",
    "snd_sng_title",      "snd_sng_worldmap",     "snd_sng_z1a1",        "snd_sng_z1a1_speedup",
    "snd_sng_z1a2",       "snd_sng_z1a2_speedup", "snd_sng_z1a3",        "snd_sng_z1a3_speedup",
    "snd_sng_z2a1",       "snd_sng_z2a1_speedup", "snd_sng_z2a2",        "snd_sng_z2a2_speedup",
    "snd_sng_z2a3",       "snd_sng_z2a3_speedup", "snd_sng_z3a1",        "snd_sng_z3a1_speedup",
    "snd_sng_z3a2",       "snd_sng_z3a2_speedup", "snd_sng_z3a3",        "snd_sng_z3a3_speedup",
    "snd_sng_z4a1",       "snd_sng_z4a1_speedup", "snd_sng_z4a2",        "snd_sng_z4a2_speedup",
    "snd_sng_z4a3",       "snd_sng_z4a3_speedup",
};

// One cue, its synth and its element, all named after the cue.
void addCue(DkCsbSheet& sheet, const std::string& name, uint32_t id, std::vector<uint8_t> waveform,
            bool streamed) {
    sheet.cues.push_back({name, id, name, "", 0});
    DkCsbSynth synth;
    synth.name = name;
    synth.kind = 0;
    synth.children = {name};
    synth.voiceLimitGroup = streamed ? "music" : "se";
    sheet.synths.push_back(synth);
    DkCsbElement element;
    element.name = name;
    element.waveform = std::move(waveform);
    element.channels = streamed ? 2 : 1;
    element.streaming = streamed ? 1 : 0;
    element.numSamples = streamed ? 48000 : 4800;
    sheet.elements.push_back(element);
}

}  // namespace

bool dkWriteSampleSound(const std::string& dir) {
    const std::string root = dir.empty() || dir.back() == '/' ? dir : dir + "/";

    DkCsbSheet effects;
    uint32_t id = 0;
    for (const char* cue : kEffectCues)
        addCue(effects, cue, id++, std::vector<uint8_t>(64, 0), false);
    effects.voiceLimits = {{"se", 32}};

    DkCsbSheet music;
    std::vector<DkCpkFile> files;
    id = 0;
    for (const char* cue : kMusicCues) {
        addCue(music, cue, id, {}, true);
        files.push_back({"", std::string(cue) + ".ADX", id, std::vector<uint8_t>(256, 0), 0, ""});
        ++id;
    }
    music.voiceLimits = {{"music", 8}};
    DkCpkOptions options;
    options.version = 7;
    options.align = 2048;
    options.itoc = DK_CPK_ITOC_EID;

    bool ok = dkWriteFile(root + "SOUND/SND_FX.CSB", dkCsbWrite(effects));
    ok = dkWriteFile(root + "SOUND/VELKODL_SNG01.CSB", dkCsbWrite(music)) && ok;
    ok = dkWriteFile(root + "SOUND/VELKODL_SNG01.CPK", dkCpkWrite(files, options)) && ok;
    return ok;
}
