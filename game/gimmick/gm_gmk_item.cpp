// Item boxes: creation (intact or the broken shell), the breaking and bump
// contacts, the intact, rewarding and resting states, and the content icon.
#include "game/gimmick/gm_gmk_item.h"

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_sound_stage.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_draw.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_object.h"

// Runs item boxes through three states: intact, rewarding and resting. The contact callbacks do
// not change the state; breakContact marks the map record, and the intact state sees the mark on
// its next run, swaps the model, releases the icon and starts the reward delay. Because the mark
// lives in the record, a box created again from it comes up as an empty shell. work0 carries the
// content number from the box to its icon and to the draw filter. The three states share
// landingRule, which ends any fall begun by a hit.
GM_GMK_FAMILY gmGmkItemFamily = {"gmGmkItem", {}, false};

namespace {

constexpr int32_t kModelSlot = 874;
constexpr int32_t kTextureSlot = 875;
constexpr int32_t kIntactModel = 0;
constexpr int32_t kBrokenModel = 1;
constexpr int32_t kIconModel = 2;
constexpr uint16_t kFloating = 0x1;
constexpr uint32_t kSharedTag = 64;
constexpr int32_t kTimeAttack = 1;
constexpr int32_t kZoneWater = 2;
constexpr uint16_t kNoWater = 0xFFFF;
constexpr int32_t kStageWithOwnBurst = 2;
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr FX32 kBreakReach = 20 * kPx;
constexpr FX32 kHopSpeed = -2 * kPx;
constexpr FX32 kIconSpeed = -10240;  // -2.5 px a frame
constexpr FX32 kIconSlowing = 320;
constexpr FX32 kIconLife = 30 * kPx;
constexpr FX32 kIconScale = 6144;  // 1.5
constexpr FX32 kGravity = 672;
constexpr FX32 kFallLimit = 15 * kPx;

// Relies on the nested work structures each starting with the object work.
GM_GMK_ITEM_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_ITEM_WORK*>(obj); }
GM_MAP_EVENT_REC* recordOf(GM_OBJ_WORK* obj) { return work(obj)->gmk.com.mapRec; }
// The last byte of the record is the broken mark. A box without a record counts as intact.
bool broken(GM_OBJ_WORK* obj) {
    const GM_MAP_EVENT_REC* r = recordOf(obj);
    return r != nullptr && gmEvtRecLastByte(r) != 0;
}

// The content reaches the draw thread as the filter's word, copied into the
// draw command: never as a pointer into the box's work.
void contentDraw(GM_OBJ_WORK* obj) {
    // Set at each draw on whatever model is attached, so the shell put on at breaking gets the
    // filter as well.
    if (GM_OBJ_MODEL* m = obj->model) {
        m->materialProc = gmGmkItemNodeFilter;
        m->materialWord = static_cast<uintptr_t>(obj->work0);
    }
    objDrawStandard(obj);
}

// The extra matrix: one pixel up, undone by the global scale.
void raiseModel(GM_OBJ_WORK* obj) {
    GM_OBJ_MODEL* m = obj->model;
    if (m == nullptr)
        return;
    zuMakeUnitMatrix(&m->matB);
    // The offset is divided by the scale that is applied later: at a scale of 2 (8192) it is -0.5,
    // which comes out as one pixel. A scale of 0 is read as 1 to avoid dividing by it.
    const FX32 scale = gmObjSys.globalScale.y != 0 ? gmObjSys.globalScale.y : kPx;
    m->matB._42 = -1.0f / (static_cast<float>(scale) / static_cast<float>(kPx));
    obj->dispFlags |= GM_DISP_MATRIX_B;
}

void forgetDeadSparkle(GM_GMK_ITEM_WORK* w) {
    if (w->sparkle != nullptr && (w->sparkle->objFlags & GM_OBJ_DEAD))
        w->sparkle = nullptr;
}

// Drops a dead sparkle first, so the kill flag is written to a live one or not at all.
void killSparkle(GM_GMK_ITEM_WORK* w) {
    forgetDeadSparkle(w);
    if (w->sparkle != nullptr)
        w->sparkle->objFlags |= GM_OBJ_KILL;
    w->sparkle = nullptr;
}

// The movement slot: the breaker and the sparkle are forgotten once dead.
void itemMove(GM_OBJ_WORK* obj) {
    gmEneMoveDefault(obj);
    forgetDeadSparkle(work(obj));
}

// The sparkle pointer sits in the box's work, so it is dealt with before the common release.
void itemRelease(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header)))
        killSparkle(work(obj));
    gmEneRelease(header);
}

// Every state ends with it: a falling box that lands is hittable again and
// stops.
void landingRule(GM_OBJ_WORK* obj) {
    // Gravity is on only during a fall, so a box at rest passes by. The contacts clear
    // GM_MOVE_ON_GROUND when they start a fall; a flag left over from standing would end it here
    // at once.
    if ((obj->moveFlags & GM_MOVE_GRAVITY) && (obj->moveFlags & GM_MOVE_ON_GROUND)) {
        obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
        obj->moveFlags &= ~(GM_MOVE_GRAVITY | GM_MOVE_IN_AIR);
        obj->vel.y = 0;
        obj->accel.y = 0;
    }
}

void resting(GM_OBJ_WORK* obj) { landingRule(obj); }

// Content 0 or an unknown number gives nothing.
void giveContent(int32_t content, GM_OBJ_WORK* player) {
    switch (content) {
        case GM_GMK_ITEM_SHIELD: gmPlyGiveShield(player); break;
        case GM_GMK_ITEM_SPEED_UP: gmPlyStartSpeedUp(player); break;
        case GM_GMK_ITEM_INVINCIBLE: gmPlyGiveInvincibility(player); break;
        case GM_GMK_ITEM_RINGS: gmPlyAddRings(10, player); break;
        case GM_GMK_ITEM_LIFE:
            gmPlyAddLife(player);
            gmSoundPlay1upJingle();
            break;
        default: break;
    }
}

void rewarding(GM_OBJ_WORK* obj) {
    GM_GMK_ITEM_WORK* w = work(obj);
    w->rewardDelay = objTimerDown(w->rewardDelay);
    if (w->rewardDelay == 0) {
        // A breaker that died or was released meanwhile gets nothing.
        if (GM_OBJ_WORK* player = w->gmk.com.attachObj)
            giveContent(obj->work0, player);
        // The exemption from the range check was needed just while the reward was pending.
        obj->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
        w->gmk.com.attachObj = nullptr;
        obj->stateProc = resting;
    }
    landingRule(obj);
}

void iconMain(GM_OBJ_WORK* obj) {
    auto* icon = reinterpret_cast<GM_GMK_ITEM_ICON_WORK*>(obj);
    // GM_MOVE_NO_POST doubles as the mark between the two phases: clear while the icon rises, set
    // while it hangs still.
    if (!(obj->moveFlags & GM_MOVE_NO_POST)) {
        // Tests the coming speed, so the icon stops before it could sink. From -10240, gaining 320
        // a frame, the speed reaches -320 after 31 steps; one more would be 0, and the icon stops
        // there.
        if (obj->vel.y + obj->accel.y >= 0) {
            obj->moveFlags |= GM_MOVE_NO_POST;
            obj->vel.y = 0;
            obj->accel.y = 0;
            icon->life = kIconLife;
        }
        return;
    }
    icon->life = objTimerDown(icon->life);
    if (icon->life == 0)
        obj->objFlags |= GM_OBJ_DEAD;
}

// Without a model or a free object the box still breaks and pays out, just with no icon.
void makeIcon(GM_OBJ_WORK* box) {
    const GM_OBJ_MODEL* source = gmGmkFamilyModel(&gmGmkItemFamily, kIconModel);
    if (source == nullptr)
        return;
    GM_OBJ_WORK* obj = gmEffCreateChildObject(sizeof(GM_GMK_ITEM_ICON_WORK), nullptr);
    if (obj == nullptr)
        return;
    auto* icon = reinterpret_cast<GM_GMK_ITEM_ICON_WORK*>(obj);
    obj->gravity = kGravity;
    obj->fallLimit = kFallLimit;
    objAttachModel(obj, &icon->model, source);
    // The icon ends by its own timer, so it takes no part in hits or range checks.
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK;
    obj->dispFlags |= GM_DISP_NO_FACING;
    // The content is copied as a number, so the icon does not depend on the box afterwards.
    obj->work0 = box->work0;
    // With gravity off, accel alone slows the rise.
    obj->moveFlags &= ~GM_MOVE_GRAVITY;
    obj->pos = GM_OBJ_VEC{box->pos.x, box->pos.y - 21 * kPx, -126 * kPx};
    obj->drawProc = contentDraw;
    obj->scale.x = kIconScale;
    obj->scale.y = kIconScale;
    obj->vel.y = kIconSpeed;
    obj->accel.y = kIconSlowing;
    obj->stateProc = iconMain;
}

// The stage with its own burst is tested first, whatever the water level. The underwater burst
// needs the top of the box, 48 pixels above its position, to be below the surface: with the level
// at 500, a box at y 560 gives 512 and qualifies, while one at 540 gives 492 and gets the normal
// burst.
void breakingEffect(GM_OBJ_WORK* obj) {
    const uint16_t stage = gsGameStatus.stageId;
    const int32_t zone = stage < GM_STAGE_COUNT ? gmStageZoneKind[stage] : 0;
    const uint16_t level = gmMainWork.waterLevel;
    if (stage == kStageWithOwnBurst)
        gmEffCreateZoneEffect(1, obj, zone);
    else if (zone == kZoneWater && level != kNoWater &&
             (static_cast<int64_t>(obj->pos.y) - 48 * kPx) / kPx > level)
        gmEffCreateZoneEffect(20, obj, kZoneWater);
    else
        gmEffCreate(42, obj);
}

void intact(GM_OBJ_WORK* obj) {
    GM_GMK_ITEM_WORK* w = work(obj);
    const GM_MAP_EVENT_REC* r = recordOf(obj);
    // Worked out again each frame, because the player may change form while the box is still
    // whole.
    obj->work0 = r != nullptr ? gmGmkItemContentFor(r->type) : 0;
    if (broken(obj)) {
        // The shell goes into the same gmk.model storage, so the old model has to be freed before
        // it is attached.
        if (obj->objFlags & GM_OBJ_OWN_MODEL)
            objFreeObjModel(obj);
        if (const GM_OBJ_MODEL* shell = gmGmkFamilyModel(&gmGmkItemFamily, kBrokenModel))
            objAttachModel(obj, &w->gmk.model, shell);
        // The matrix belongs to the model, so the newly attached shell needs it set again.
        raiseModel(obj);
        breakingEffect(obj);
        makeIcon(obj);
        // The table has one entry more than there are types, which makes content 5 a valid index;
        // anything outside 0 to 5 uses entry 0.
        w->rewardDelay = obj->work0 >= 0 && obj->work0 <= GM_GMK_ITEM_TYPES
                             ? gmGmkItemRewardDelay[obj->work0]
                             : gmGmkItemRewardDelay[0];
        // Keeps the box alive if the player runs far away before the delay is over.
        obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
        killSparkle(w);
        obj->stateProc = rewarding;
    }
    landingRule(obj);
}

// y grows downward. A player who has not moved vertically does not count as moving down.
bool movesDown(const GM_OBJ_WORK* obj) { return obj->pos.y > obj->prevPos.y; }

void breakContact(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_MAP_EVENT_REC* r = recordOf(obj);
    // Broken already (it may be touched again once it has landed).
    if (r == nullptr || broken(obj))
        return;
    const int32_t state = reinterpret_cast<GM_PLY_WORK*>(player)->stateId;
    // Rolling and homing break the box from any side. Otherwise the player must be coming down
    // onto it, not already riding it.
    if (state != GM_PLY_ST_HOMING && state != GM_PLY_ST_ROLL) {
        if (player->rideObj == obj || !movesDown(player))
            return;
        const FX32 left = player->pos.x + player->probeBox[0] * kPx;
        const FX32 right = player->pos.x + player->probeBox[2] * kPx;
        // The hit rectangle reaches 30 pixels to each side, but a landing counts within 20. For a
        // box at x 1000 and a probe box of -6 to 6, a player at 1026 still breaks it and one at
        // 1027 does not.
        if (left > obj->pos.x + kBreakReach || right < obj->pos.x - kBreakReach)
            return;
    }
    // This mark is the whole message to the intact state.
    gmEvtRecSetLastByte(r, 1);
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->moveFlags &= ~GM_MOVE_ON_GROUND;
    obj->moveFlags |= GM_MOVE_GRAVITY | GM_MOVE_IN_AIR;
    // A block without an owner is no longer solid, so the falling shell does not carry or stop the
    // player.
    work(obj)->gmk.com.collBlock.owner = nullptr;
    // Remembered for the reward, which is given after the delay.
    work(obj)->gmk.com.attachObj = player;
    gmPlyReboundFromHit(player);
    gsSoundPlaySe(nullptr, "Enemy");
    gmPadVibPulse();
}

// Makes the box hop when it is bumped from below: the player's top must be at or under the block's
// lower edge, and the player must not be moving down. The record is left alone, so the box stays
// whole and solid. Its hit rectangles are off until it lands, so it cannot be broken in mid-hop.
void bumpContact(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    const GM_OBJ_COLL_BLOCK& block = work(obj)->gmk.com.collBlock;
    const FX32 blockBottom = obj->pos.y + (block.top + block.height) * kPx;
    if (player->rideObj != obj || player->pos.y + player->probeBox[1] * kPx < blockBottom ||
        movesDown(player))
        return;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->vel.y = kHopSpeed;
    obj->moveFlags &= ~GM_MOVE_ON_GROUND;
    obj->moveFlags |= GM_MOVE_GRAVITY | GM_MOVE_IN_AIR;
}

}  // namespace

uint32_t gmGmkItemContentType(uint32_t type) {
    const GM_OBJ_WORK* player = gmMainWork.player;
    // Returns at once, so a 64 turned into 67 is not then turned into 65 by the time attack rule.
    if (type == 64 && player != nullptr &&
        (reinterpret_cast<const GM_PLY_WORK*>(player)->plyFlags & GM_PLY_FLAG_SUPER))
        return 67;
    if (type == 67 && gsGameStatus.playMode == kTimeAttack)
        return 65;
    return type;
}

// Type 65 gives index 2, content 4 (rings). Type 64 in super form counts as 67, index 4, content 5
// (life). The range test guards the table index.
int32_t gmGmkItemContentFor(uint32_t type) {
    const uint32_t counted = gmGmkItemContentType(type);
    return counted >= 63 && counted <= 67 ? gmGmkItemContentOfType[counted - 63] : 0;
}

// Returning 0 leaves the mesh out. A mesh without a material is treated as tag 0 and drawn.
int gmGmkItemNodeFilter(ZUS_DRAW_CONTEXT* context, uintptr_t content) {
    const ZUS_MATERIAL* material =
        context->materialEntry != nullptr ? context->materialEntry->material.get() : nullptr;
    const uint32_t tag = material != nullptr ? material->userValue : 0;
    if (tag != 0 && tag != kSharedTag && tag != content)
        return 0;
    return zuDefaultMaterialCallback(context);
}

GM_OBJ_WORK* gmGmkItemCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr || record->type < 63 || record->type > 67) {
        gmGmkDecline(record);
        return nullptr;
    }
    // Read before creation, because it selects the model the box is created with.
    const bool isBroken = gmEvtRecLastByte(record) != 0;
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_ITEM_WORK), GM_GMK_PRIORITY,
                                 &gmGmkItemFamily, isBroken ? kBrokenModel : kIntactModel);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_ITEM_WORK* w = work(obj);
    gsTaskSetRelease(itemRelease, obj->taskHeader);
    obj->moveProc = itemMove;
    obj->pos.z = -32 * kPx;
    obj->drawProc = contentDraw;
    obj->work0 = gmGmkItemContentFor(record->type);
    raiseModel(obj);

    GM_ENE_COM_WORK& c = g->com;
    // The breaking rectangle is 60 by 48 pixels and the solid block further down 40 by 32, so a
    // falling player reaches the rectangle 16 pixels before the block could stop them.
    objHitRectSet3D(&c.rectDef, -30, -48, -16, 30, 0, 16);
    c.rectDef.atkPower = c.rectDef.defPower = 0;
    c.rectDef.atkBits = 0;
    c.rectDef.immuneBits = 0;
    c.rectDef.onDefend = breakContact;
    c.rectDef.flags |= GM_RECT_ACTIVE;
    // Extends 10 pixels below the box, where a player bumping it from underneath is found.
    gmGmkSetContactBox(&c.rectTouch, -30, -50, 30, 10, bumpContact, false);

    obj->dispFlags |= GM_DISP_NO_FACING;
    c.eneFlag |= GM_ENE_NEVER_CRUSHES;
    c.collBlock.owner = obj;
    c.collBlock.left = -20;
    c.collBlock.top = -32;
    c.collBlock.width = 40;
    c.collBlock.height = 32;
    obj->probeBox[0] = -8;
    obj->probeBox[1] = -8;
    obj->probeBox[2] = 8;
    obj->probeBox[3] = 0;
    // The box hangs where it was placed until a hit turns gravity on. Terrain stays enabled so
    // that the fall can end on the ground.
    obj->moveFlags &= ~(GM_MOVE_GRAVITY | GM_MOVE_NO_TERRAIN);
    obj->moveFlags |= GM_MOVE_NO_OBJ_BLOCKS;

    const bool floating = (record->flags & kFloating) != 0;
    // A shell has no hits, no solid block and no sparkle. With gravity off, landingRule does not
    // act on it and its hit rectangles stay off.
    if (isBroken) {
        obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
        c.collBlock.owner = nullptr;
        obj->moveFlags &= ~(GM_MOVE_GRAVITY | GM_MOVE_IN_AIR | GM_MOVE_NO_TERRAIN);
        if (floating)
            obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
        obj->stateProc = resting;
        return obj;
    }
    obj->stateProc = intact;
    if (GM_OBJ_WORK* sparkle = gmEffCreate(43, obj)) {
        gmEffSetOffset(sparkle, 0, 51200, 10 * kPx);  // (0, 12.5, 10) px
        // The sparkle's life follows the box through killSparkle, so the range check must not end
        // it earlier.
        sparkle->objFlags |= GM_OBJ_NO_RANGE_CHECK;
        w->sparkle = sparkle;
    }
    if (floating) {
        // A floating box can be broken but not bumped.
        c.rectTouch.flags &= ~GM_RECT_ACTIVE;
        obj->moveFlags &= ~(GM_MOVE_GRAVITY | GM_MOVE_IN_AIR);
        obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    }
    return obj;
}

void gmGmkItemBuild() { gmGmkFamilyBuild(&gmGmkItemFamily, kModelSlot, kTextureSlot); }
void gmGmkItemRelease() { gmGmkFamilyRelease(&gmGmkItemFamily); }
