// Doubles around the spawner and the enemy common object: creator tables
// whose creators make plain enemy common objects (and note every offer),
// the ring manager's placed rings, and recording stand-ins of everything a
// defeat calls.
#include <string>

#include "game/gimmick/gm_gmk_create.h"
#include "game/include/gm_main_work.h"
#include "game/online/gs_achieve.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_pad_vib.h"
#include "game/stage/gm_ring.h"
#include "game/system/core/gs_sound.h"
#include "tests/game/stage/map_objects/map_objects_fixture.h"

MapObjectsCalls mapCalls;
GS_GAME_STATUS gsGameStatus = {};
GM_STAGE_FILES gmStageFiles = {};

namespace {

void note(const std::string& call) { mapCalls.calls.push_back(call); }
// FX32 keeps 12 fraction bits, so 300 * 4096 prints as 300; the shift rounds down, so half a pixel
// below zero prints as -1.
std::string at(FX32 x, FX32 y) { return std::to_string(x >> 12) + "," + std::to_string(y >> 12); }

// Counts the release, then hands on to gmEneRelease so that the object's own release rules still
// run.
void testRelease(GS_TASK_HEADER* header) {
    ++mapCalls.releases;
    gmEneRelease(header);
}

// The offer is noted before the decline check, so a declined record counts as an offer too.
GM_OBJ_WORK* testCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra) {
    ++mapCalls.offers;
    note("offer " + std::to_string(record->type) + " " + at(x, y) +
         (extra != 0 ? " extra " + std::to_string(extra) : ""));
    if (mapCalls.creatorsDecline)
        return nullptr;
    GM_ENE_COM_WORK* w = gmEneCreate(GM_ENE_PRIORITY, record, x, y, sizeof(GM_ENE_COM_WORK));
    if (w == nullptr)
        return nullptr;
    gsTaskSetRelease(testRelease, w->obj.taskHeader);
    return &w->obj;
}

GM_OBJ_WORK* testDeco(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32) {
    note("deco " + std::to_string(record->type) + " " + at(x, y));
    // Marks the record as taken although no object is made.
    record->x = 0xFF;
    return nullptr;
}

template <class C, size_t N>
constexpr std::array<C, N> every(C creator) {
    std::array<C, N> out{};
    for (C& c : out)
        c = creator;
    return out;
}

// Types without a creator in the game's table have none here either, so
// that the walkers' skip shows: 16-54 and 321-329 (here: 16 and 321).
constexpr std::array<GM_EVT_CREATOR, GM_EVT_TYPE_COUNT> events() {
    std::array<GM_EVT_CREATOR, GM_EVT_TYPE_COUNT> out =
        every<GM_EVT_CREATOR, GM_EVT_TYPE_COUNT>(testCreate);
    out[16] = nullptr;
    out[321] = nullptr;
    return out;
}

uint8_t ringSlot;
GM_PAD_VIB_WORK padVib;
GM_OBJ_WORK effectObject;

}  // namespace

constexpr std::array<GM_EVT_CREATOR, GM_EVT_TYPE_COUNT> gmEvtSpawnTable = events();
constexpr std::array<GM_DECO_CREATOR, GM_DECO_TYPE_COUNT> gmDecoCreatorTable =
    every<GM_DECO_CREATOR, GM_DECO_TYPE_COUNT>(testDeco);

int16_t gmRingSpawnMargin = 20;
GM_RING_WORK* gmRingSpawnPlaced(uint8_t* recordX, FX32 x, FX32 y) {
    note("ring " + at(x, y));
    *recordX = 0xFF;
    // Only a non-null address: there is one byte behind it, so nothing may read it as a ring.
    return reinterpret_cast<GM_RING_WORK*>(&ringSlot);
}

// ---- what a defeat calls ----

void gsSoundPlaySe(GS_SE_PLAYER*, const char* cue) { note(std::string("cue ") + cue); }

GM_OBJ_WORK* gmEffCreate(int32_t kind, GM_OBJ_WORK* parent) {
    note("effect " + std::to_string(kind) + (parent != nullptr ? " on a parent" : ""));
    // One object serves every effect, so a new one wipes the last.
    effectObject = GM_OBJ_WORK{};
    return &effectObject;
}
void gmEffSetOffset(GM_OBJ_WORK* obj, FX32 x, FX32 y, FX32 z) {
    // The position is read here because gmEffCreate returns it zeroed and the caller fills it in
    // afterwards.
    mapCalls.effectPos = obj->pos;
    mapCalls.effectOffset = GM_OBJ_VEC{x, y, z};
}
void gmEffSpawnDefeat(GM_OBJ_WORK*, FX32 x, FX32 y) { note("defeat burst " + at(x, y)); }
GM_OBJ_WORK* gmGmkFreedAnimalCreate(GM_OBJ_WORK*, FX32, FX32, FX32, int32_t, int32_t, int32_t) {
    note("animal");
    return nullptr;
}
// Null plays the missing task, and the defeat then notes no vibration.
GM_PAD_VIB_WORK* gmPadVibGetWork() { return mapCalls.padVibration ? &padVib : nullptr; }
void gmPadVibStart(uint32_t type, uint32_t priority, uint16_t left, uint16_t right, float duration,
                   float, float, float) {
    // The duration is cut to a whole number, so 30.0f reads "30".
    note("vibration " + std::to_string(type) + " " + std::to_string(priority) + " " +
         std::to_string(left) + " " + std::to_string(right) + " " + std::to_string(int(duration)));
}
void gmPlyScoreEnemyDefeat(GM_OBJ_WORK*, int32_t x, int32_t y) { note("score " + at(x, y)); }
void gsAchieveCountEnemyKill(GM_OBJ_WORK*) { note("kill counted"); }
void gmPlyReboundFromHit(GM_OBJ_WORK*) { note("rebound"); }
