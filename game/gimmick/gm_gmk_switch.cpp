// The switch table and the floor switches: creation, the up and down states
// with the solid block following the press depth, the timed release and the
// draw of button and base.
#include "game/gimmick/gm_gmk_switch.h"

#include <cstdio>

#include "game/include/gs_game_status.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

// Keeps the shared switch entries and runs the floor switches that write to them. Other objects
// read or set entries by id through the small functions, while a floor switch alternates between
// up and down, setting on and timer as it is pressed and let go. Since the state lives in the
// entry and not in the switch, switches with the same id act together. Building the set also
// clears the table, so it has to come before anything that sets an entry for the stage.
GM_SWITCH_ENTRY gmGmkSwitchTable[GM_GMK_SWITCH_COUNT] = {};
GM_GMK_FAMILY gmGmkSwitchFamily = {"gmGmkSwitch", {}, false};

namespace {

constexpr int32_t kModelSlot = 1007;
constexpr int32_t kTextureSlot = 1008;
constexpr int32_t kMatMotionSlot = 1009;
constexpr int32_t kBaseModel = 0;
constexpr int32_t kButtonModel = 1;
constexpr int32_t kZoneWithMatMotions = 2;

constexpr int32_t kDepthUp = -14;
constexpr int32_t kDepthDown = -10;
constexpr int32_t kDepthStep = 2;
constexpr int32_t kWeightOn = 16;
constexpr FX32 kShortestHold = 3 * GM_GMK_PIXEL;
constexpr uint16_t kPlayerClass = 1;

GM_GMK_SWITCH_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_SWITCH_WORK*>(obj); }
GM_SWITCH_ENTRY& entryOf(GM_OBJ_WORK* obj) { return *gmGmkSwitchEntry(work(obj)->id); }

// The block's top and the drawn button both follow depth, so it should be changed only through
// here; otherwise the player would stand at a different height from the button shown.
void setDepth(GM_OBJ_WORK* obj, int32_t depth) {
    GM_GMK_SWITCH_WORK* w = work(obj);
    w->depth = depth;
    w->gmk.com.collBlock.top = static_cast<int16_t>(depth);
}

// The player riding the block, or an object that marked the switch.
bool pressedNow(GM_OBJ_WORK* obj) {
    const GM_ENE_COM_WORK& c = work(obj)->gmk.com;
    const GM_OBJ_WORK* rider = c.collBlock.rider;
    // The mark lasts for one update: up and down clear it after reading, so an object resting on
    // the switch has to set it again every frame.
    return (rider != nullptr && rider->category == kPlayerClass) ||
           (c.eneFlag & GM_GMK_SWITCH_PRESSED_BY_OBJECT);
}

void up(GM_OBJ_WORK* obj);
void down(GM_OBJ_WORK* obj);

// Shared by a fresh press and by creation over an entry that is already on, so the sound and the
// effect are left to press. A timed switch sets the range flag until release clears it.
void enterDown(GM_OBJ_WORK* obj) {
    GM_GMK_SWITCH_WORK* w = work(obj);
    GM_SWITCH_ENTRY& e = entryOf(obj);
    e.on = 1;
    e.timer = w->holdTime;
    if (w->holdTime != 0)
        obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->stateProc = down;
}

void release(GM_OBJ_WORK* obj) {
    GM_SWITCH_ENTRY& e = entryOf(obj);
    e.on = 0;
    e.timer = 0;
    obj->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    if (work(obj)->depth > kDepthUp)
        setDepth(obj, kDepthUp);
    obj->stateProc = up;
}

void press(GM_OBJ_WORK* obj) {
    enterDown(obj);
    // The button drops to the pressed depth at once, from -14 to -10, instead of waiting for the 2
    // px steps in down.
    if (work(obj)->depth < kDepthDown)
        setDepth(obj, kDepthDown);
    gsSoundPlaySe(nullptr, "Switch");
    gmPadVibPulse();
    gmEffCreateContact(obj, 0, -8 * GM_GMK_PIXEL, -obj->pos.z);
}

void up(GM_OBJ_WORK* obj) {
    GM_GMK_SWITCH_WORK* w = work(obj);
    const int32_t d = w->depth - kDepthStep;
    setDepth(obj, d < kDepthUp ? kDepthUp : d);
    if (pressedNow(obj))
        press(obj);
    // Cleared last, because pressedNow has to see the mark first.
    w->gmk.com.eneFlag &= ~GM_GMK_SWITCH_PRESSED_BY_OBJECT;
}

void down(GM_OBJ_WORK* obj) {
    GM_GMK_SWITCH_WORK* w = work(obj);
    const int32_t d = w->depth + kDepthStep;
    setDepth(obj, d > kDepthDown ? kDepthDown : d);
    GM_SWITCH_ENTRY& e = entryOf(obj);
    if (pressedNow(obj)) {
        // The timer is refilled while something presses, so the countdown starts only once the
        // switch is left. A hold time of 0 keeps the timer at 0, and the switch then stays down
        // for as long as the entry is on.
        e.timer = w->holdTime;
    } else if (e.on == 0) {
        // Another switch of the same id let the entry go.
        release(obj);
    } else if (e.timer != 0) {
        e.timer = objTimerDown(e.timer);
        if (e.timer == 0)
            release(obj);
    }
    w->gmk.com.eneFlag &= ~GM_GMK_SWITCH_PRESSED_BY_OBJECT;
}

void switchDraw(GM_OBJ_WORK* obj) {
    GM_GMK_SWITCH_WORK* w = work(obj);
    const GM_OBJ_VEC button{obj->pos.x, obj->pos.y + w->depth * GM_GMK_PIXEL, obj->pos.z};
    if (obj->model != nullptr)
        objDrawModel(&obj->scale, obj->model, &button, &obj->angle, &obj->dispFlags);
    objDrawModel(&obj->scale, &w->base, &obj->pos, &obj->angle, &obj->dispFlags);
}

}  // namespace

int32_t gmGmkSwitchClampId(int32_t id) {
    return id < 0 ? 0 : (id >= GM_GMK_SWITCH_COUNT ? GM_GMK_SWITCH_COUNT - 1 : id);
}
// The clamp means the result is never null and lies inside the table, so callers use it unchecked.
// A wrong id shares entry 0 or 63 with its proper users.
GM_SWITCH_ENTRY* gmGmkSwitchEntry(int32_t id) { return &gmGmkSwitchTable[gmGmkSwitchClampId(id)]; }

int32_t gmGmkSwitchIsOn(int32_t id) { return gmGmkSwitchEntry(id)->on; }
int32_t gmGmkSwitchIsLatched(int32_t id) { return gmGmkSwitchEntry(id)->latched; }
int32_t gmGmkSwitchGetValue(int32_t id) { return gmGmkSwitchEntry(id)->value; }

// Switch walls that start moving after this follow value instead of running at their own speed.
// Nothing here except gmGmkSwitchClearTable sets latched back to 0.
void gmGmkSwitchLatch(int32_t id, int32_t value) {
    GM_SWITCH_ENTRY* e = gmGmkSwitchEntry(id);
    e->on = 0;
    e->latched = 1;
    e->value = value;
}

void gmGmkSwitchLatchOn(int32_t id, int32_t value) {
    GM_SWITCH_ENTRY* e = gmGmkSwitchEntry(id);
    e->on = 1;
    e->latched = 1;
    e->value = value;
}

void gmGmkSwitchAddWeight(int32_t id, int32_t a, int32_t b) {
    GM_SWITCH_ENTRY* e = gmGmkSwitchEntry(id);
    e->weight += b;
    // Here timer is a plain count, while floor switches keep fixed-point frames in the same word,
    // so an id suits only one of the two uses. A count of 10 plus 6 reaches 16 and turns the entry
    // on.
    e->timer += a;
    if (e->timer >= kWeightOn)
        e->on = 1;
}

void gmGmkSwitchRemoveWeight(int32_t id, int32_t a, int32_t b) {
    GM_SWITCH_ENTRY* e = gmGmkSwitchEntry(id);
    // Removing more than is there stops at 0. A count of 20 less 8 leaves 12, which turns the
    // entry off.
    e->timer = e->timer > a ? e->timer - a : 0;
    if (e->timer < kWeightOn)
        e->on = 0;
    e->weight = e->weight > b ? e->weight - b : 0;
}

int32_t gmGmkSwitchIsHeavy(int32_t id) { return gmGmkSwitchEntry(id)->weight >= kWeightOn; }
int32_t gmGmkSwitchIsLight(int32_t id) { return gmGmkSwitchEntry(id)->weight < kWeightOn; }
int32_t gmGmkSwitchGetMark(int32_t id) { return gmGmkSwitchEntry(id)->mark; }
void gmGmkSwitchSetMark(int32_t id) { gmGmkSwitchEntry(id)->mark = 1; }
void gmGmkSwitchClearMark(int32_t id) { gmGmkSwitchEntry(id)->mark = 0; }

void gmGmkSwitchClearTable() {
    for (GM_SWITCH_ENTRY& e : gmGmkSwitchTable)
        e = GM_SWITCH_ENTRY{};
}

FX32 gmGmkSwitchHoldTime(const GM_MAP_EVENT_REC* record) {
    const int32_t frames = static_cast<int8_t>(record->param[1]) + record->param[2] * 60;
    const FX32 t = frames * GM_GMK_PIXEL;
    // Zero is exempt because it means no time limit. A negative sum is raised too: -5 and 0 give 3
    // frames, not an endless hold.
    return t != 0 && t < kShortestHold ? kShortestHold : t;
}

GM_OBJ_WORK* gmGmkSwitchCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkSwitchCreate: no record\n");
        return nullptr;
    }
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_SWITCH_WORK), GM_GMK_PRIORITY,
                                 &gmGmkSwitchFamily, kButtonModel);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_SWITCH_WORK* w = work(obj);
    w->id = gmGmkSwitchClampId(static_cast<int8_t>(record->param[0]));
    w->holdTime = gmGmkSwitchHoldTime(record);
    const uint16_t stage = gsGameStatus.stageId;
    // The stage number is checked against the count before it indexes the zone table.
    if (stage < GM_STAGE_COUNT && gmStageZoneKind[stage] == kZoneWithMatMotions) {
        gmGmkLoadMatMotion(obj, kMatMotionSlot);
        objSetModelMatMotion(obj->model, 0);
        obj->dispFlags |= GM_DISP_LOOP;
    }
    if (const GM_OBJ_MODEL* base = gmGmkFamilyModel(&gmGmkSwitchFamily, kBaseModel))
        objCopyModelParams(base, &w->base);
    obj->drawProc = switchDraw;
    gmGmkSetUsualFlags(obj, -4 * GM_GMK_PIXEL);
    GM_OBJ_COLL_BLOCK& b = g->com.collBlock;
    b.owner = obj;
    b.left = -16;
    b.width = 32;
    b.height = 24;
    g->com.eneFlag |= GM_ENE_NEVER_CRUSHES;
    // The entry may already be on through another switch or object. The button then starts
    // pressed, without sound or effect, and its hold time begins anew.
    if (gmGmkSwitchEntry(w->id)->on == 0) {
        setDepth(obj, kDepthUp);
        GM_SWITCH_ENTRY& e = entryOf(obj);
        e.on = 0;
        e.timer = 0;
        obj->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
        obj->stateProc = up;
    } else {
        setDepth(obj, kDepthDown);
        enterDown(obj);
    }
    return obj;
}

void gmGmkSwitchBuild() {
    gmGmkFamilyBuild(&gmGmkSwitchFamily, kModelSlot, kTextureSlot);
    // Entries set before this call are lost, latches and marks included.
    gmGmkSwitchClearTable();
}
void gmGmkSwitchRelease() { gmGmkFamilyRelease(&gmGmkSwitchFamily); }
