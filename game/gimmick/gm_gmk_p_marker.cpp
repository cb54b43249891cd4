// The start position and the checkpoints over the game main's restart
// words (checkpointX/Y, checkpointNo, checkpointTime).
#include "game/gimmick/gm_gmk_p_marker.h"

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_object.h"

// Places the start of a stage and runs the checkpoints, both over the restart words shared in
// gmMainWork. A start record fills those words unless a checkpoint restart is under way, then
// moves the camera to them. A checkpoint sits in watching while contact measures the player's
// distance; a pass writes the words and sets activation, which watching picks up to go through
// spinning and settling to lit. Whether a checkpoint is still ahead depends on
// gmMainWork.checkpointNo alone.
GM_GMK_FAMILY gmGmkPMarkerFamily = {"gmGmkPMarker", {}, false};

namespace {

constexpr int32_t kModelSlot = 921;
constexpr int32_t kTextureSlot = 922;
constexpr int32_t kMotionSlot = 923;
constexpr int32_t kMatMotionSlot = 924;
constexpr int32_t kTimeAttack = 1;
constexpr FX32 kNear = 4 * GM_GMK_PIXEL;
constexpr int32_t kSpins = 2;

GM_GMK_P_MARKER_WORK* work(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_P_MARKER_WORK*>(obj);
}
// Numbers have to rise along the route: once 3 is passed, 1 and 2 no longer count as ahead.
bool aheadOfLast(const GM_GMK_P_MARKER_WORK* w) { return w->number > gmMainWork.checkpointNo; }

// Last state: it clears stateProc, so the glow and the looping material motion are set up once.
void lit(GM_OBJ_WORK* obj) {
    if (GM_OBJ_WORK* glow = gmEffCreate(52, obj))
        gmEffSetOffset(glow, 0, -34 * GM_GMK_PIXEL, 16 * GM_GMK_PIXEL);
    gmGmkLoadMatMotion(obj, kMatMotionSlot);
    if (GM_OBJ_MODEL* m = obj->model) {
        m->matMotion = 0;
        m->matFrame = 0.0f;
        m->matSpeed = 1.0f;
    }
    obj->dispFlags |= GM_DISP_LOOP;
    obj->stateProc = nullptr;
}

void settling(GM_OBJ_WORK* obj) {
    if (obj->dispFlags & GM_DISP_MOTION_END)
        lit(obj);
}

void spinning(GM_OBJ_WORK* obj) {
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    GM_GMK_P_MARKER_WORK* w = work(obj);
    // With kSpins at 2, the first motion end leaves 1 and replays motion 1, and the second leaves
    // 0 and moves on to motion 0.
    if (--w->activation > 0) {
        gmGmkChangeMotion(obj, 1, false);
        return;
    }
    gmGmkChangeMotion(obj, 0, false);
    obj->stateProc = settling;
}

void watching(GM_OBJ_WORK* obj) {
    GM_GMK_P_MARKER_WORK* w = work(obj);
    // Without a contact diff stays 0, so prevDiff is 0 a frame later and the crossing test in
    // contact cannot match an old distance.
    w->prevDiff = w->diff;
    w->diff = 0;
    // Tested before aheadOfLast because contact has already zeroed number; the other order would
    // skip the cue and the spins.
    if (w->activation > 0) {
        gsSoundPlaySe(nullptr, "Marker");
        gmGmkChangeMotion(obj, 1, false);
        obj->stateProc = spinning;
    } else if (!aheadOfLast(w)) {
        w->number = 0;
        lit(obj);
    }
}

void contact(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_GMK_P_MARKER_WORK* w = work(obj);
    const FX32 d = obj->pos.x - player->pos.x;
    w->diff = d;
    // A fast player can jump over the 4 pixel window, so a change of side counts too: 10 pixels
    // before and -8 now is a pass.
    const bool passes = (d >= -kNear && d <= kNear) || (d > kNear && w->prevDiff <= -kNear) ||
                        (d < -kNear && w->prevDiff >= kNear);
    if (!passes) {
        gmGmkRearm(self);
        return;
    }
    if (aheadOfLast(w)) {
        gmMainWork.checkpointTime = gmMainWork.playTime;
        gmMainWork.checkpointX = obj->pos.x;
        gmMainWork.checkpointY = obj->pos.y - player->probeBox[3] * GM_GMK_PIXEL;
        gmMainWork.checkpointNo = w->number;
        w->number = 0;
        w->activation = kSpins;
    }
    // Also reached when a later checkpoint has been taken first; then nothing is saved, but
    // contact still ends.
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
}

}  // namespace

int gmGmkStartPosServes(const GM_MAP_EVENT_REC* record, uint16_t stageId) {
    const uint8_t first = record->param[0], last = record->param[1];
    if (first == 0 && last == 0)
        return 1;
    return stageId >= first && stageId <= last ? 1 : 0;
}

GM_OBJ_WORK* gmGmkStartPosCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr)
        return nullptr;
    if (!gmGmkStartPosServes(record, gsGameStatus.stageId)) {
        // Another stage's start on a map that several stages share.
        gmGmkDecline(record);
        return nullptr;
    }
    // On a checkpoint restart the saved place stays, and the camera below goes there instead of to
    // this record.
    if (!(gsGameStatus.statusFlag & GS_STATUS_CHECKPOINT_RESTART)) {
        gmMainWork.checkpointX = x;
        gmMainWork.checkpointY = y - GM_GMK_PIXEL;
    }
    gmGmkDecline(record);
    gmCamWarpTo(gmMainWork.checkpointX, gmMainWork.checkpointY, 0);
    if (OBJ_CAMERA_WORK* camera = objCameraGet(0))
        gmGmkViewFromCamera(camera);
    return nullptr;
}

GM_OBJ_WORK* gmGmkPMarkerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (gsGameStatus.playMode == kTimeAttack) {
        gmGmkDecline(record);
        return nullptr;
    }
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_P_MARKER_WORK), GM_GMK_PRIORITY,
                                 &gmGmkPMarkerFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_P_MARKER_WORK* w = work(obj);
    obj->pos.y += GM_GMK_PIXEL;
    gmGmkSetUsualFlags(obj, -16 * GM_GMK_PIXEL);
    // The byte is read as signed before widening, so 0xFF becomes 65535.
    w->number =
        static_cast<uint16_t>(static_cast<int8_t>(record != nullptr ? record->param[0] : 0));
    gmGmkLoadMotion(obj, kMotionSlot);
    // A checkpoint already behind the restart gets no contact box, and its first watching call
    // lights it silently.
    if (aheadOfLast(w))
        gmGmkSetContactBox(&g->com.rectTouch, -16, -64, 16, 0, contact, false);
    else
        w->number = 0;
    gmGmkChangeMotion(obj, 0, false);
    w->diff = w->prevDiff = w->activation = 0;
    obj->stateProc = watching;
    return obj;
}

void gmGmkPMarkerBuild() { gmGmkFamilyBuild(&gmGmkPMarkerFamily, kModelSlot, kTextureSlot); }
void gmGmkPMarkerRelease() { gmGmkFamilyRelease(&gmGmkPMarkerFamily); }
