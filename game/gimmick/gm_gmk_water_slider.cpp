// The water chutes: the type table, the contact that puts a grounded player
// into the slide, the release watch, the shared spray and cue with their
// release (which also stops the pad), and the chute's two-part draw.
#include "game/gimmick/gm_gmk_water_slider.h"

#include <cstdio>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_pad_vib.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/zu/zu_matrix.h"

// Carries a grounded player along water chutes at a fixed speed, with one spray and one sound cue
// shared by all chutes. The contact handler sets the player's speed and facing, enters the slide
// state and has its chute watch for the slide's end; further chutes touched on the way just become
// the player's holder. The spray watches the player's state by itself, and its release ends the
// cue and the vibration. Each chute draws two models, the second from an object kept in its own
// work, which needs freeing of its own.
GM_GMK_FAMILY gmGmkWaterSliderFamily = {"gmGmkWaterSlider", {}, false};
GM_OBJ_WORK* gmGmkWaterSliderSpray = nullptr;
GS_SE_PLAYER* gmGmkWaterSliderSe = nullptr;

namespace {

constexpr int32_t kModelSlot = 915;
constexpr int32_t kTextureSlot = 916;
constexpr int32_t kMotionSlot = 917;
constexpr int32_t kMatMotionSlot = 918;
constexpr int32_t kSecondModelBase = 6;
constexpr FX32 kSlideSpeed = 0xF000;
constexpr uint16_t kPlayerClass = 1;
constexpr int32_t kThirdZone = 2;
constexpr int32_t kSprayEffect = 34;
constexpr uint16_t kTilt = 0x1800;
constexpr int16_t kDepth = 500;
constexpr int16_t kBoxHeight[4] = {0, 32, 64, 128};
constexpr int kMotionTable = 64;
constexpr int kMatMotionTable = 16;

GM_GMK_WATER_SLIDER_WORK* work(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_WATER_SLIDER_WORK*>(obj);
}
GM_PLY_WORK* ply(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_PLY_WORK*>(obj); }

// Also covers a null or dead player, so the watchers below end their work in those cases too.
bool sliding(GM_OBJ_WORK* player) {
    return player != nullptr && !(player->objFlags & GM_OBJ_DEAD) &&
           ply(player)->stateId == GM_PLY_ST_WATER_SLIDE;
}

// Runs on the chute that started the slide, even after the player has moved on to others, because
// held is not passed along with the holder. It gives up when the slide ends and leaves the chute
// ready for another contact.
void releaseWatch(GM_OBJ_WORK* obj) {
    GM_GMK_WATER_SLIDER_WORK* w = work(obj);
    if (sliding(w->held))
        return;
    w->held = nullptr;
    w->gmk.com.rectTouch.flags &= ~GM_RECT_CONTACT;
    obj->stateProc = nullptr;
}

void sprayWatch(GM_OBJ_WORK* spray) {
    if (sliding(spray->parent)) {
        // The effect can run out during the slide; it is then marked dead, and until that point it
        // follows the player's tilt.
        if (spray->dispFlags & GM_DISP_MOTION_END)
            spray->objFlags |= GM_OBJ_DEAD;
        else
            spray->angle.z = spray->parent->angle.z;
        return;
    }
    spray->objFlags |= GM_OBJ_KILL;
    // Forgotten at once, so a new slide can create its own spray without waiting for this one to
    // be released. The comparison here and in sprayRelease keeps an old spray from clearing the
    // pointer to a newer one.
    if (gmGmkWaterSliderSpray == spray)
        gmGmkWaterSliderSpray = nullptr;
}

// Stops the cue and the pad, and forgets the shared pair.
int sprayRelease(GM_OBJ_WORK* spray) {
    if (gmGmkWaterSliderSe != nullptr) {
        gsSoundStopSe(gmGmkWaterSliderSe, 0);
        gsSoundReleaseSe(gmGmkWaterSliderSe);
        gmGmkWaterSliderSe = nullptr;
    }
    gmPadVibClear();
    if (gmGmkWaterSliderSpray == spray)
        gmGmkWaterSliderSpray = nullptr;
    return 0;
}

void sliderFree(GS_TASK_HEADER* header) {
    // The second model lives in the chute's work, so its motions are freed before the general
    // release takes over.
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header)))
        objModelFreeMotions(&work(obj)->second);
    gmEneRelease(header);
}

void sliderDraw(GM_OBJ_WORK* obj) {
    GM_GMK_WATER_SLIDER_WORK* w = work(obj);
    if (GM_OBJ_MODEL* m = obj->model; m != nullptr && m->motion != nullptr) {
        float start = 0.0f;
        float end = 0.0f;
        kyMotionGetMaterialFrameRange(m->motion, &start, &end);
        // The material frame comes from the global frame count, so chutes with the same motion
        // flow in step: with a span of 60, frame 130 shows 10.
        const int32_t span = static_cast<int32_t>(end - start);
        // A missing or empty material motion stays on frame 0.
        m->matFrame = span > 0 ? static_cast<float>(static_cast<uint32_t>(gmMainWork.frameCount) %
                                                    static_cast<uint32_t>(span))
                               : 0.0f;
    }
    objDrawStandard(obj);
    // Works on copies of the position and flags, since the first model keeps its own. The second
    // is drawn 32 px further along z, and it loops with the hold flag removed, while the first
    // keeps that flag and has its material frame written above.
    GM_OBJ_VEC pos = obj->pos;
    pos.z += 32 * GM_GMK_PIXEL;
    uint32_t disp = (obj->dispFlags & ~GM_DISP_HOLD) | GM_DISP_LOOP;
    if (gmObjSys.flags & GM_SYS_FROZEN)
        disp |= GM_DISP_NO_MOTION;
    objDrawModel(&obj->scale, &w->second, &pos, &obj->angle, &disp);
}

// Piece 1-3 takes its second model and material motion from entries 7-9 and its channel motion
// from 0-2. An empty archive slot is skipped and its motion is not loaded.
void loadSecond(GM_GMK_WATER_SLIDER_WORK* w, int32_t piece) {
    if (const GM_OBJ_MODEL* m = gmGmkFamilyModel(&gmGmkWaterSliderFamily, kSecondModelBase + piece))
        objCopyModelParams(m, &w->second);
    w->second.flags |= 0x20;  // marked as the chute's own draw object
    if (GM_RES_SLOT* slot = objResSlotAt(kMotionSlot); slot != nullptr && slot->data != nullptr)
        objModelLoadMotion(slot, &w->second, 0, 0, nullptr, 0, nullptr, kMotionTable,
                           kMatMotionTable);
    if (GM_RES_SLOT* slot = objResSlotAt(kMatMotionSlot); slot != nullptr && slot->data != nullptr)
        objModelLoadMatMotion(nullptr, &w->second, 0, slot, nullptr, 0, kMotionTable,
                              kMatMotionTable);
    objSetChannelMotion(&w->second, 0, piece - 1);
    objSetModelMatMotion(&w->second, kSecondModelBase + piece);
}

}  // namespace

// Types 116-118 and 120-122 both give pieces 1-3, so 121 is (121 - 115) % 4 = 2. Types 115 and 119
// give 0 like those outside the range, and creation makes nothing for them.
int32_t gmGmkWaterSliderPiece(uint16_t type) {
    if (type < 115 || type > 122 || type == 115 || type == 119)
        return 0;
    return (type - 115) % 4;
}

GM_OBJ_WORK* gmGmkWaterSliderCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr)
        return nullptr;
    const int32_t piece = gmGmkWaterSliderPiece(record->type);
    if (piece == 0)
        return nullptr;
    const int32_t kind = record->type - 115;
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_WATER_SLIDER_WORK), GM_GMK_PRIORITY,
                                 &gmGmkWaterSliderFamily, piece);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_WATER_SLIDER_WORK* w = work(obj);
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    gmGmkLoadMatMotion(obj, kMatMotionSlot);
    loadSecond(w, piece);

    GM_HIT_RECT& r = g->com.rectTouch;
    // The box reaches 8 past the piece's height at the bottom, so pieces 1, 2 and 3 end at y 40,
    // 72 and 136.
    objHitRectSet3D(&r, -72, -8, -kDepth, 8, static_cast<int16_t>(kBoxHeight[piece] + 8), kDepth);
    r.flags &= ~GM_RECT_WAS_HIT;
    r.flags |= GM_RECT_ACTIVE;
    r.defPower = 0;
    r.immuneBits = 0xFFFE;
    r.onDefend = gmGmkWaterSliderOnContact;
    obj->work0 = kind;
    // Kinds 1-3 slide left and 5-7 slide right; kind 4 would be type 119, which was turned away
    // above. The contact handler tests the same bound of 5 for the facing, so the two must change
    // together.
    obj->work1 = kind >= 5 ? kSlideSpeed : -kSlideSpeed;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->angle.y = 0xC000;
    if (kind >= 5)
        obj->dispFlags |= GM_DISP_MIRROR_X;
    if (obj->model != nullptr)
        obj->model->flags |= 0x20;
    obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
    obj->pos.z = 32 * GM_GMK_PIXEL;
    objSetMatMotion(obj, piece);
    if (obj->model != nullptr)
        obj->model->matFrame = 0.0f;
    obj->dispFlags |= GM_DISP_LOOP | GM_DISP_HOLD;
    obj->stateProc = nullptr;
    obj->postProc = nullptr;
    obj->drawProc = sliderDraw;
    // Replaces the release routine so that the second model's motions are freed as well.
    gsTaskSetRelease(sliderFree, obj->taskHeader);
    return obj;
}

void gmGmkWaterSliderOnContact(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr || player->category != kPlayerClass)
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_PLY_WORK* p = ply(player);
    // Already sliding, perhaps from the chute before: the holder changes, but speed, effects and
    // the first chute's watch carry on untouched.
    if (p->stateId == GM_PLY_ST_WATER_SLIDE) {
        p->holder = obj;
        return;
    }
    // A player in the air passes through; the slide needs ground contact to begin.
    if (!(player->moveFlags & GM_MOVE_ON_GROUND))
        return;
    const bool right = obj->work0 >= 5;
    if (right)
        player->dispFlags &= ~GM_DISP_MIRROR_X;
    else
        player->dispFlags |= GM_DISP_MIRROR_X;
    player->groundSpeed = obj->work1;
    player->vel.x = player->vel.y = 0;
    player->accel.x = player->accel.y = 0;
    gmPlyEnterWaterSlider(player, obj);
    // Must be set along with the routine below, since releaseWatch ends at once when held is null.
    work(obj)->held = player;
    self->flags |= GM_RECT_CONTACT;
    obj->stateProc = releaseWatch;
    gmGmkWaterSliderStartFx(player);

    zuMakeRotateYMatrix(&p->extraMatrix, static_cast<ANGLE16>(right ? -kTilt : kTilt));
    // Written after the rotation is built, because building it fills the whole matrix; the flag
    // that enables the matrix comes last.
    p->extraMatrix._42 = -2.0f;
    p->plyFlags2 |= GM_PLY_FLAG2_EXTRA_MATRIX;
}

// The spray and the cue are tested apart, so whichever is missing is made on its own, and one that
// could not be created is tried again at the next slide. The pad pulse is sent on each call.
void gmGmkWaterSliderStartFx(GM_OBJ_WORK* player) {
    if (gmGmkWaterSliderSpray == nullptr) {
        if (GM_OBJ_WORK* spray = gmEffCreateZoneEffect(kSprayEffect, player, kThirdZone)) {
            gmEffSetOffset(spray, 0, 0, 32 * GM_GMK_PIXEL);
            spray->stateProc = sprayWatch;
            spray->releaseProc = sprayRelease;
            gmGmkWaterSliderSpray = spray;
        }
    }
    if (gmGmkWaterSliderSe == nullptr) {
        gmGmkWaterSliderSe = gsSoundAllocSe();
        if (gmGmkWaterSliderSe != nullptr)
            gsSoundPlaySe(gmGmkWaterSliderSe, "WaterSlider");
    }
    gmPadVibPulse();
}

void gmGmkWaterSliderBuild() {
    // The shared pointers are cleared without being released, so a spray or cue from before must
    // already have been let go.
    gmGmkWaterSliderSpray = nullptr;
    gmGmkWaterSliderSe = nullptr;
    gmGmkFamilyBuild(&gmGmkWaterSliderFamily, kModelSlot, kTextureSlot);
}
void gmGmkWaterSliderRelease() { gmGmkFamilyRelease(&gmGmkWaterSliderFamily); }

const GM_OBJ_MODEL* gmGmkWaterSliderSetEntry(int32_t n) {
    const GM_MODEL_SET& set = gmGmkWaterSliderFamily.set;
    // A set that is not loaded or an index outside it gives null, so callers can probe with any
    // number.
    return set.records != nullptr && n >= 0 && n < set.count ? &set.records[n] : nullptr;
}

void* gmGmkWaterSliderMotionArchive() {
    const GM_RES_SLOT* slot = objResSlotAt(kMotionSlot);
    return slot != nullptr ? slot->data : nullptr;
}

void* gmGmkWaterSliderMatMotionArchive() {
    const GM_RES_SLOT* slot = objResSlotAt(kMatMotionSlot);
    return slot != nullptr ? slot->data : nullptr;
}
