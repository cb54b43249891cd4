// Springs: creation from the geometry table, the idle, switch-watch,
// waiting and bouncing states, and the launch on contact.
#include "game/gimmick/gm_gmk_spring.h"

#include <cstdio>

#include "game/gimmick/gm_gimmick.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/system/object/gm_object.h"

// Creates springs from map records and throws the player off them. gmGmkSpringCreate puts the two
// motion numbers of the type's table row into work0 and work1, then starts the spring idle or
// waiting. A touch reaches contact, which starts the bounce motion and launches the player; when
// that motion ends, enterIdle restores the resting look and state. Hiding and switch behaviour are
// read from the map record again at each change of state.
GM_GMK_FAMILY gmGmkSpringFamily = {"gmGmkSpring", {}, false};

namespace {

constexpr int32_t kModelSlot = 876;
constexpr int32_t kTextureSlot = 877;
constexpr int32_t kMotionSlot = 878;

enum : uint16_t {
    kHiddenAtRest = 0x1,
    kNoPushDown = 0x2,
    kNeverShown = 0x4,
    kStopFirst = 0x8,
    kWaitsForSwitch = 0x10,
    kCartFlag = 0x20,
};

constexpr int32_t kStepMax = 7;
constexpr int32_t kStepMaxSideways = 5;
constexpr int32_t kStraightBase = 30720;  // 7.5 px a frame
constexpr int32_t kStraightStep = 6144;   // 1.5 px
// The diagonal figures are the straight ones divided by the root of 2, because the speed goes to
// both axes: 21720 on x and y together make about 30720.
constexpr int32_t kDiagonalBase = 21720;
constexpr int32_t kDiagonalStep = 4344;
constexpr uint8_t kSwitchCount = 64;

GM_GMK_SPRING_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_SPRING_WORK*>(obj); }
const GM_MAP_EVENT_REC* recordOf(GM_OBJ_WORK* obj) { return work(obj)->gmk.com.mapRec; }
uint16_t flagsOf(GM_OBJ_WORK* obj) {
    const GM_MAP_EVENT_REC* r = recordOf(obj);
    return r != nullptr ? r->flags : 0;
}
bool switchOn(GM_OBJ_WORK* obj) {
    const GM_MAP_EVENT_REC* r = recordOf(obj);
    return gmGmkSwitchIsOn(r != nullptr ? r->param[2] : 0) != 0;
}
bool sideways(uint32_t type) { return type == 72 || type == 76; }

void setHidden(GM_OBJ_WORK* obj, bool hidden) {
    if (hidden)
        obj->dispFlags |= GM_DISP_HIDDEN;
    else
        obj->dispFlags &= ~GM_DISP_HIDDEN;
}

void enterIdle(GM_OBJ_WORK* obj);
void enterWaiting(GM_OBJ_WORK* obj);

// Set by enterIdle for springs with kWaitsForSwitch. A bounce replaces it, so a switch that goes
// off meanwhile takes effect only after the motion has ended.
void switchWatch(GM_OBJ_WORK* obj) {
    if (!switchOn(obj))
        enterWaiting(obj);
}

void waiting(GM_OBJ_WORK* obj) {
    if (!switchOn(obj))
        return;
    setHidden(obj, false);
    // enterWaiting turned the hit boxes off; without this the spring would be back but could not
    // be touched.
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    const GM_HIT_RECT* third = &work(obj)->gmk.com.rectTouch;
    gmEffCreateContact(obj, gmGmkRectCentreX(third), gmGmkRectCentreY(third), 0);
    // Comes last because it decides the final look: a spring with kHiddenAtRest or kNeverShown is
    // hidden again here.
    enterIdle(obj);
}

void bouncing(GM_OBJ_WORK* obj) {
    if (obj->dispFlags & GM_DISP_MOTION_END)
        enterIdle(obj);
}

void enterIdle(GM_OBJ_WORK* obj) {
    gmGmkChangeMotion(obj, obj->work1, false);
    const uint16_t flags = flagsOf(obj);
    obj->stateProc = (flags & kWaitsForSwitch) ? switchWatch : nullptr;
    setHidden(obj, (flags & (kHiddenAtRest | kNeverShown)) != 0);
}

void enterWaiting(GM_OBJ_WORK* obj) {
    gmGmkChangeMotion(obj, obj->work1, false);
    setHidden(obj, true);
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->stateProc = waiting;
}

void enterBouncing(GM_OBJ_WORK* obj) {
    gmGmkChangeMotion(obj, obj->work0, false);
    // kHiddenAtRest is not tested, so such a spring shows for the length of the bounce and
    // enterIdle hides it again.
    setHidden(obj, (flagsOf(obj) & kNeverShown) != 0);
    obj->stateProc = bouncing;
}

void contact(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    const GM_MAP_EVENT_REC* r = recordOf(obj);
    if (r == nullptr)
        return;
    enterBouncing(obj);
    int32_t x = 0;
    int32_t y = 0;
    gmGmkSpringLaunchVector(r->type, r->param[0], &x, &y);
    // y grows downward, so a left or right spring lowers the player by 2 px before the launch
    // unless the record forbids it.
    if (sideways(r->type) && !(r->flags & kNoPushDown))
        player->pos.y += 2 * GM_GMK_PIXEL;
    // Read as signed: bytes 0x80 to 0xFF are negative and give a lock of 0.
    const int8_t lock = static_cast<int8_t>(r->param[1]);
    gmPlySpringLaunch(player, x, y, (r->flags & kStopFirst) != 0,
                      (lock > 0 ? lock : 0) * GM_GMK_PIXEL, gmGmkSpringCartTilt(r->param[3]),
                      (r->flags & kCartFlag) != 0);
    gmEffCreateContact(obj, gmGmkRectCentreX(self), gmGmkRectCentreY(self), 0);
}

}  // namespace

int32_t gmGmkSpringRowOf(uint32_t type) {
    if (type >= 70 && type <= 79)
        return static_cast<int32_t>(type - 70);
    if (type == 100 || type == 101)
        return static_cast<int32_t>(type - 90);
    return -1;
}

void gmGmkSpringLaunchVector(uint32_t type, uint8_t param0, int32_t* x, int32_t* y) {
    *x = *y = 0;
    const int32_t row = gmGmkSpringRowOf(type);
    if (row < 0)
        return;
    const GM_GMK_SPRING_ROW& g = gmGmkSpringTable[row];
    // Read as signed, then held to 0-7, or 0-5 for types 72 and 76. Type 70 with 3 gives 3 x 6144
    // + 30720 = 49152, so y is -49152, 12 px up a frame; type 72 with 7 is cut to 5 and gives x =
    // 61440, 15 px.
    int32_t step = static_cast<int8_t>(param0);
    const int32_t most = sideways(type) ? kStepMaxSideways : kStepMax;
    step = step < 0 ? 0 : (step > most ? most : step);
    const bool diagonal = g.dirX != 0 && g.dirY != 0;
    const int32_t speed =
        diagonal ? step * kDiagonalStep + kDiagonalBase : step * kStraightStep + kStraightBase;
    *x = g.dirX * speed;
    *y = g.dirY * speed;
}

int32_t gmGmkSpringCartTilt(uint8_t param3) {
    return param3 >= 1 && param3 <= 4 ? (param3 - 1) * 0x4000 : -1;
}

GM_OBJ_WORK* gmGmkSpringCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    const int32_t row = record != nullptr ? gmGmkSpringRowOf(record->type) : -1;
    if (row < 0) {
        std::fprintf(stderr, "gmGmkSpringCreate: type %d is not a spring\n",
                     record != nullptr ? record->type : -1);
        gmGmkDecline(record);
        return nullptr;
    }
    const GM_GMK_SPRING_ROW& g = gmGmkSpringTable[row];
    GM_GMK_WORK* w = gmGmkCreate(record, x, y, sizeof(GM_GMK_SPRING_WORK), GM_GMK_PRIORITY,
                                 &gmGmkSpringFamily, g.model);
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->com.obj;
    work(obj)->row = row;
    // Written back to the record, since switchOn reads the number from there each time; 64 or more
    // becomes switch 0.
    if (record->param[2] >= kSwitchCount)
        record->param[2] = 0;
    gmGmkLoadMotion(obj, kMotionSlot);
    const bool farBack = record->type == 78 || record->type == 79;
    gmGmkSetUsualFlags(obj, (farBack ? -160 : -32) * GM_GMK_PIXEL);
    gmGmkSetContactBox(&w->com.rectDef, g.box[0], g.box[1], g.box[2], g.box[3], contact, true);
    objHitRectSet3D(&w->com.rectTouch, g.box[0], g.box[1], -16, g.box[2], g.box[3], 16);
    obj->angle.z = g.angle;
    // Both motions must be set before enterWaiting or enterIdle, which play work1 at once.
    obj->work0 = g.bounceMotion;
    obj->work1 = g.idleMotion;
    if ((record->flags & kWaitsForSwitch) && !gmGmkSwitchIsOn(record->param[2]))
        enterWaiting(obj);
    else
        enterIdle(obj);
    return obj;
}

void gmGmkSpringBuild() { gmGmkFamilyBuild(&gmGmkSpringFamily, kModelSlot, kTextureSlot); }
void gmGmkSpringRelease() { gmGmkFamilyRelease(&gmGmkSpringFamily); }
