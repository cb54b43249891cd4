// The sample sound files: the effects cue sheet, the music cue sheet and its
// streaming archive, all synthesised tones. The cue names are those the game
// plays; each effect is a short sine of its own pitch, each song a looping
// two-voice phrase and each jingle a rising three-note phrase.
#include <cmath>
#include <iterator>

#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_sound.h"

namespace {

// Drives everything from two cue tables: each name becomes a tone, the tone becomes 16-bit
// samples, and these are ADPCM-encoded. Effects keep their encoded waveform inside the cue sheet.
// Music elements hold only a file name, and the waveform goes into the CPK under that same name.
// Both sheets get their cues and synths through addCue, after the element has been added. A cue's
// place in its table sets both its id and its pitch, so inserting or reordering names changes the
// ids and tones of those behind it.
const char* const kEffectCues[] = {
    "Attention",   "Barrier",     "BigRock1",    "BigRock2",    "BigRock3",    "BigRock4",
    "BigRock5",    "Boss0_01",    "Boss0_02",    "Boss0_03",    "Boss1_01",    "Boss1_02",
    "Boss1_03",    "Boss1_04",    "Boss1_05",    "Boss2_01",    "Boss2_02",    "Boss2_03",
    "Boss2_05",    "Boss2_06",    "Boss3_01",    "Boss3_02",    "Boss4_01",    "Boss4_02",
    "Boss4_03",    "Boss4_04",    "Brake",       "BreakGround", "BreakOBJ",    "BreakWall",
    "Breathe",     "Cancel",      "CandleStick", "Cannon1",     "Cannon2",     "Cannon3",
    "Capsule",     "Cards1",      "Cards2",      "Cards3",      "Cards4",      "Cards5",
    "Catapult",    "Catapult1",   "Countdown",   "Cursol",      "Damage1",     "Damage2",
    "Damage3",     "Dash1",       "Dash2",       "DashPanel",   "Dova_Logo",   "Dynamite",
    "Enemy",       "FinalBoss01", "FinalBoss03", "FinalBoss04", "FinalBoss05", "FinalBoss06",
    "FinalBoss07", "FinalBoss08", "FinalBoss10", "FinalBoss11", "FinalBoss12", "FinalBoss13",
    "FinalBoss14", "FinalBoss15", "FinalBoss17", "FinalBoss18", "FinalBoss20", "FinalBoss21",
    "Fluid1",      "Fluid2",      "Fuse",        "Gear",        "Gear2",       "Gleamor",
    "GoalPanel",   "Homing",      "Jump",        "LockedOn",    "Lorry",       "Lorry3",
    "Lorry4",      "Lorry5",      "Lorry6",      "Marker",      "Metal_Velko", "MovingWall",
    "MovingWall3", "MovingWall4", "Nusk",        "Ok",          "Pause",       "PipeIn",
    "PipeMoving",  "PipeOut",     "Piston1",     "Piston2",     "Pulley",      "Quorrindel1",
    "Quorrindel2", "Quorrindel3", "Quorrindel4", "Quorrindel5", "Quorrindel6", "Quorrindel7",
    "Result1",     "Result2",     "Ring1L",      "Ring1R",      "Ring2",       "Rocket",
    "Seesaw",      "Shutter1",    "Shutter2",    "Spear",       "Special1",    "Special3",
    "Special4",    "Special5",    "Special6",    "Special7",    "Spin",        "Spine",
    "Spray",       "Spring",      "Steam",       "Sting",       "Switch",      "Transform",
    "Warning",     "WaterSlider", "Wepa",        "Window",      "WorldMap1",   "WorldMap3",
};

// Effects their owners hold on: they loop and follow the "Speed" control.
const char* const kLoopingEffects[] = {
    "BigRock2", "Fuse", "Gear", "Lorry", "MovingWall", "Pulley", "WaterSlider",
};

// The "snd_jin_" prefix decides that an entry is a jingle, which plays once; any other name is
// built as a looping song.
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

// An integer, so the ramps and note lengths derived from it are whole samples: kRate / 200 is 120
// samples (5 ms), kRate / 100 is 240 (10 ms), kRate / 2 is 12000.
constexpr uint32_t kRate = 24000;
constexpr double kTwoPi = 6.283185307179586;
// Peak amplitudes. Both lie well inside the int16_t range, so the rounded sine always fits the
// cast.
constexpr double kEffectLevel = 16384.0;
constexpr double kMusicLevel = 9830.0;

// A gentle attack and release keep the tones free of clicks.
double edge(size_t n, size_t length, size_t ramp) {
    // With a length of 4800 and a ramp of 120, sample 0 is silent and sample 60 is at half level.
    // The caller must keep n below length.
    if (n < ramp)
        return static_cast<double>(n) / ramp;
    // The release mirrors the attack: sample 4740 of 4800 gives 60 / 120 = 0.5. Adding the ramp to
    // n, rather than subtracting it from length, avoids unsigned wrap-around when the tone is
    // shorter than the ramp.
    if (n + ramp > length)
        return static_cast<double>(length - n) / ramp;
    return 1.0;
}

std::vector<int16_t> effectSamples(const DkSampleTone& tone) {
    // Mono, so this is also the sample count: 0.2 seconds make 4800 samples.
    const size_t length = static_cast<size_t>(std::lround(tone.seconds * kRate));
    std::vector<int16_t> out(length);
    for (size_t n = 0; n < length; ++n) {
        // A looping tone keeps full level throughout, since a fade would be heard as a dip at
        // every repeat. Its seam relies on the whole cycles chosen in dkSampleEffectTone.
        const double e = tone.loops ? 1.0 : edge(n, length, kRate / 200);
        out[n] = static_cast<int16_t>(
            std::lround(kEffectLevel * e * std::sin(kTwoPi * tone.hertz * n / kRate)));
    }
    return out;
}

// Songs: four half-second notes on the left and the same a fifth lower on
// the right, two seconds, looping. Jingles: three rising notes, once.
std::vector<int16_t> musicSamples(size_t index, bool jingle) {
    // Steps of five semitones modulo 12 visit all twelve semitones before repeating, so
    // neighbouring cues differ in key. Index 3 gives 15 % 12 = 3 semitones above 220, about 261.6
    // Hz.
    const double tonic = 220.0 * std::pow(2.0, static_cast<double>(index * 5 % 12) / 12.0);
    const double song[] = {1.0, 1.25, 1.5, 2.0};
    const double fanfare[] = {1.0, 1.5, 2.0};
    const double* steps = jingle ? fanfare : song;
    const size_t notes = jingle ? 3 : 4;
    const size_t note = kRate / 2;
    // Two interleaved channels, left first. A song holds 4 * 12000 = 48000 samples per channel, a
    // jingle 36000.
    std::vector<int16_t> out(notes * note * 2);
    for (size_t k = 0; k < notes; ++k) {
        const double hz = tonic * steps[k];
        for (size_t n = 0; n < note; ++n) {
            // Every note has its own attack and release, so the level is near zero both where the
            // pitch changes and where a song wraps round.
            const double e = edge(n, note, kRate / 100);
            // Time runs from the start of the phrase, not of the note. The phase may therefore
            // jump between notes, which the envelope hides because it is zero at each note's first
            // sample.
            const double t = static_cast<double>(k * note + n) / kRate;
            const size_t at = 2 * (k * note + n);
            out[at] =
                static_cast<int16_t>(std::lround(kMusicLevel * e * std::sin(kTwoPi * hz * t)));
            out[at + 1] = static_cast<int16_t>(
                std::lround(kMusicLevel * e * std::sin(kTwoPi * hz * 2.0 / 3.0 * t)));
        }
    }
    return out;
}

// Links one cue to one synth of the same name, whose single child is the named element. That
// string must match the name of an element in the same sheet: effects pass the cue name, music the
// name with ".ADX". The voice group must likewise be one listed in the sheet's voiceLimits.
void addCue(DkCsbSheet& sheet, const std::string& cue, uint32_t id, const std::string& element,
            const std::string& voiceGroup, bool followsSpeed) {
    sheet.cues.push_back({cue, id, cue, "", 0});
    DkCsbSynth synth;
    synth.name = cue;
    synth.kind = 0;
    synth.children = {element};
    synth.voiceLimitGroup = voiceGroup;
    if (followsSpeed)
        synth.aisacList = "Speed\n";
    sheet.synths.push_back(synth);
}

// "Speed" 0 to 1 plays at 0.7 to 1.5 times the rate; unset, at the rate itself.
DkCsbAisac speedPattern() {
    DkCsbAisac a;
    a.name = "SpeedRate";
    a.controlName = "Speed";
    // Appends at the current end, so the calls below fill the pattern in order as big-endian pairs
    // of control and rate: (0, 0.7), then (1, 1.5). On the line between them, 96 / 255 gives 0.7 +
    // 0.8 * 0.376, about 1.001.
    auto putFloat = [&](float v) { dkPutBig32(a.pattern, a.pattern.size(), dkFloatBits(v)); };
    putFloat(0.0f);
    putFloat(0.7f);
    putFloat(1.0f);
    putFloat(1.5f);
    a.scale = 96;  // default control 96 / 255: a factor of 1.0
    return a;
}

}  // namespace

// Public so that the expected tone of a cue can be computed without decoding the file. A name not
// in the table returns a default-constructed tone.
DkSampleTone dkSampleEffectTone(const std::string& cue) {
    size_t index = 0;
    while (index < std::size(kEffectCues) && cue != kEffectCues[index])
        ++index;
    if (index == std::size(kEffectCues))
        return {};
    DkSampleTone tone;
    // The pitch lies between 0 and 25 semitones above 330 Hz, in steps of five: index 1 gives
    // about 440.5 Hz.
    tone.hertz = 330.0 * std::pow(2.0, static_cast<double>(index * 5 % 30) / 12.0);
    tone.seconds = 0.2;
    for (const char* name : kLoopingEffects) {
        if (cue == name) {
            // Half a second that holds whole cycles, so the loop is seamless.
            tone.loops = true;
            tone.seconds = 0.5;
            // Rounds to a multiple of 2 Hz, the condition for half a second to hold a whole number
            // of cycles. "BigRock2", index 3, starts at about 784.9 Hz and becomes 784 Hz, exactly
            // 392 cycles.
            tone.hertz = std::round(tone.hertz * 0.5) / 0.5;
        }
    }
    return tone;
}

bool dkWriteSampleSound(const std::string& dir) {
    // Accepts a directory with or without the final slash; an empty one leaves the paths relative
    // to the working directory.
    const std::string root = dir.empty() || dir.back() == '/' ? dir : dir + "/";

    DkCsbSheet effects;
    uint32_t id = 0;
    for (const char* cue : kEffectCues) {
        const DkSampleTone tone = dkSampleEffectTone(cue);
        const std::vector<int16_t> samples = effectSamples(tone);
        DkAdpcmOptions options;
        options.sampleRate = kRate;
        DkCsbElement element;
        element.name = cue;
        element.waveform = dkAdpcmEncode(samples, 1, options);
        // An effect's loop is stated on the element; the encoder options above receive only the
        // sample rate.
        element.loop = tone.loops ? 1 : 0;
        element.sampleRate = kRate;
        element.numSamples = static_cast<uint32_t>(samples.size());
        effects.elements.push_back(element);
        // The looping effects are also the ones that follow "Speed", so one flag serves both.
        addCue(effects, cue, id++, cue, "se", tone.loops);
    }
    effects.voiceLimits = {{"se", 32}};
    effects.aisacs = {speedPattern()};

    DkCsbSheet music;
    std::vector<DkCpkFile> files;
    // Ids count from 0 again, as each sheet numbers its own cues.
    id = 0;
    for (const char* cue : kMusicCues) {
        const std::string name = cue;
        const bool jingle = name.compare(0, 8, "snd_jin_") == 0;
        // The id doubles as the table index that selects the key.
        const std::vector<int16_t> samples = musicSamples(id, jingle);
        // Samples are interleaved, while the loop end and the element's count are per channel:
        // 96000 values give 48000.
        const uint32_t perChannel = static_cast<uint32_t>(samples.size() / 2);
        DkAdpcmOptions options;
        options.sampleRate = kRate;
        options.loop = !jingle;
        options.loopEnd = perChannel;
        // One name ties three places together: the element, the synth's child and the archive
        // entry. They must stay identical for the stream to be found.
        const std::string file = name + ".ADX";
        DkCsbElement element;
        element.name = file;  // empty waveform: streamed from the archive's file of this name
        element.channels = 2;
        element.loop = jingle ? 0 : 1;
        element.sampleRate = kRate;
        element.numSamples = perChannel;
        music.elements.push_back(element);
        addCue(music, name, id, file, "music", false);
        // The archive entry takes the cue's id as well, so sheet and archive number the music
        // alike.
        files.push_back({"", file, id, dkAdpcmEncode(samples, 2, options), 0, ""});
        ++id;
    }
    music.voiceLimits = {{"music", 8}};
    DkCpkOptions options;
    options.version = 7;
    options.align = 2048;
    options.itoc = DK_CPK_ITOC_EID;

    // Each later write runs even if an earlier one failed; the result is true only when all three
    // files were written.
    bool ok = dkWriteFile(root + "SOUND/SND_FX.CSB", dkCsbWrite(effects));
    ok = dkWriteFile(root + "SOUND/VELKODL_SNG01.CSB", dkCsbWrite(music)) && ok;
    ok = dkWriteFile(root + "SOUND/VELKODL_SNG01.CPK", dkCpkWrite(files, options)) && ok;
    return ok;
}
