// The enemy common object: creation over GM_ENE_COM_WORK with its defaults,
// the hit and defeat of `rectDef`, and the release that decides whether the
// map record may spawn again.
#include "game/enemy/gm_ene_com.h"

#include "game/gimmick/gm_gmk_create.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_pad_vib.h"
#include "game/stage/gm_play_hooks.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

namespace {

constexpr uint8_t kEnemyGroup = 2;
constexpr uint16_t kPlayerClass = 1;
// FX32 has 12 fraction bits, so 4096 is one pixel; the frame timer counts in the same unit, 4096 a
// frame. The fall limit 0xF000 is thus 15 pixels.
constexpr FX32 kPixel = 4096;
constexpr FX32 kGravity = 672;
constexpr FX32 kFallLimit = 0xF000;
constexpr FX32 kDamageFrames = 0x3C000;  // 60 frames
constexpr uint16_t kVibration = 8192;
constexpr float kVibrationFrames = 30.0f;
constexpr uint32_t kVibrationConstant = 1;

void noHitCheck(GM_OBJ_WORK*) {}
void noAttack(GM_HIT_RECT*, GM_HIT_RECT*) {}

// Gives a rectangle the shared defaults. `flags` are added to those already set, and the active
// bit is cleared last, so a rectangle stays inactive until its kind gives it a box.
void setRect(GM_HIT_RECT* r, GM_OBJ_WORK* owner, uint16_t atkBits, uint16_t immuneBits,
             uint32_t flags) {
    objHitRectSetGroup(r, 1, 1);
    r->owner = owner;
    r->atkBits = atkBits;
    r->atkPower = 1;
    r->immuneBits = immuneBits;
    r->defPower = 0;
    r->flags = (r->flags | flags) & ~GM_RECT_ACTIVE;
}

// The centre of the box of a rectangle, as FX32 pixels.
FX32 centre(int16_t a, int16_t b) { return (a + b) * (kPixel / 2); }

// Runs inside the hit callback, so it only marks the object for removal. `player` is null when
// something other than the player struck. A gimmick goes without sound, effects or score.
void defeat(GM_ENE_COM_WORK* w, GM_OBJ_WORK* player) {
    GM_OBJ_WORK* obj = &w->obj;
    const bool enemy = obj->category == GM_ENE_CLASS_ENEMY;
    // An enemy with move flag 0x1000 may come back from its record; a gimmick
    // never does.
    if (!(enemy && (obj->moveFlags & GM_MOVE_NO_MAP)))
        w->eneFlag |= GM_ENE_DESTROYED;
    // All three rectangles go off at once, so that the defeated object takes no part in further
    // hits while it waits to be removed.
    for (GM_HIT_RECT* r : {&w->rectDef, &w->rectAtk, &w->rectTouch})
        r->flags |= GM_RECT_DISABLED;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    if (enemy) {
        gsSoundPlaySe(nullptr, "Enemy");
        const FX32 cx = centre(w->rectDef.x0, w->rectDef.x1);
        const FX32 cy = centre(w->rectDef.y0, w->rectDef.y1);
        // The flash is optional: when no effect object can be made, the rest of the defeat goes
        // on.
        if (GM_OBJ_WORK* flash = gmEffCreate(41, nullptr)) {
            flash->pos = obj->pos;
            gmEffSetOffset(flash, cx, cy, 10 * kPixel);
        }
        gmEffSpawnDefeat(obj, cx, cy);
        gmGmkFreedAnimalCreate(obj, 0, 0, 0, 0, 0, 0);
        if (gmPadVibGetWork() != nullptr && (gsGameStatus.statusFlag & GS_STATUS_SAVE_IN_USE))
            gmPadVibStart(kVibrationConstant, kVibration, kVibration, kVibration, kVibrationFrames,
                          0.0f, 0.0f, 0.0f);
        if (player != nullptr)
            gmPlyScoreEnemyDefeat(player, obj->pos.x, obj->pos.y - 16 * kPixel);
        gmPlayAchieveCountEnemyKill(obj);
    }
    obj->objFlags |= GM_OBJ_KILL;
}

}  // namespace

uint16_t gmEvtTypeSizeOf(uint32_t type) {
    return type < GM_EVT_TYPE_COUNT ? gmEvtTypeSize[type] : 64;
}

uint16_t gmEneClassOfType(uint32_t type) {
    return type <= 59 || (type >= 338 && type <= 364) ? GM_ENE_CLASS_ENEMY : GM_ENE_CLASS_GIMMICK;
}

GM_ENE_COM_WORK* gmEneCreate(uint16_t priority, GM_MAP_EVENT_REC* record, FX32 x, FX32 y,
                             uint32_t workSize) {
    // A kind may ask for less, even 0; the common work is the minimum because the code below
    // writes its fields.
    const size_t size = workSize > sizeof(GM_ENE_COM_WORK) ? workSize : sizeof(GM_ENE_COM_WORK);
    GM_OBJ_WORK* obj = objCreate(kEnemyGroup, priority, 0, size);
    if (obj == nullptr)
        return nullptr;
    GM_ENE_COM_WORK* w = reinterpret_cast<GM_ENE_COM_WORK*>(obj);
    // Set before the record is claimed, so that the object's end can give the record back.
    gsTaskSetRelease(gmEneRelease, obj->taskHeader);
    // The families install releases of their own; the mark stays.
    obj->kindMark = GM_ENE_COM_MARK;

    if (record != nullptr) {
        w->mapRec = record;
        // The x byte is saved before 0xFF overwrites it as the spawned mark. gmEneRelease restores
        // it from mapRecX; in the reverse order the position would be lost.
        w->mapRecX = record->x;
        record->x = 0xFF;
        obj->category = gmEneClassOfType(record->type);
        // An unlisted type gives 64 + 192 = 256 pixels; the largest range, 500, gives 692, well
        // within int16_t.
        obj->viewMargin = static_cast<int16_t>(gmEvtTypeSizeOf(record->type) + GM_ENE_VIEW_MARGIN);
        if (record->flags & GM_EVT_KEEP_ALIVE)
            obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
        else
            obj->rangeProc = objDefaultRangeCheck;
    } else {
        obj->category = GM_ENE_CLASS_ENEMY;
    }

    obj->moveFlags |= GM_MOVE_LIMITS_SOLID;
    // The spawn point is kept apart from the position, which changes as the object moves.
    w->spawnX = x;
    w->spawnY = y;
    obj->pos.x = x;
    obj->pos.y = y;
    obj->scale = GM_OBJ_VEC{4096, 4096, 4096};
    obj->objFlags |= GM_OBJ_COLL_LAYER1;

    // These are defaults that a kind replaces after creation. The state routine starts null, so a
    // kind with behaviour must install its own, as gmEneBelutaCreate does.
    obj->drawProc = objDrawStandard;
    obj->drawProc2 = nullptr;
    obj->moveProc = gmEneMoveDefault;
    obj->postProc = gmEnePostStateDefault;
    obj->hitCheckProc = noHitCheck;
    obj->lastProc = nullptr;
    obj->stateProc = nullptr;
    obj->gravity = kGravity;
    obj->fallLimit = kFallLimit;

    // The three rectangles are handed over as an array starting at rectDef, so they must stay
    // adjacent in the work.
    objSetHitRectArray(obj, &w->rectDef, 3);
    // The masks work as pairs. The defence box has no attack bits and is immune to all but 0x2
    // (0xFFFD), the bit the attack box carries. The attack box is immune to everything, and the
    // touch box carries 0x1 and is open only to 0x1.
    setRect(&w->rectDef, obj, 0, 0xFFFD, GM_RECT_NO_DEF_MARK);
    w->rectDef.onDefend = gmEneDamage;
    setRect(&w->rectAtk, obj, 0x2, 0xFFFF, 0);
    w->rectAtk.onAttack = noAttack;
    setRect(&w->rectTouch, obj, 0x1, 0xFFFE,
            GM_RECT_STAYS | GM_RECT_NO_ATK_MARK | GM_RECT_NO_DEF_MARK);

    obj->collBlock = &w->collBlock;
    return w;
}

GM_ENE_COM_WORK* gmEneComOf(GM_OBJ_WORK* obj) {
    // A dead object's work may be on its way to the graveyard.
    if (obj == nullptr || (obj->objFlags & GM_OBJ_DEAD) || obj->kindMark != GM_ENE_COM_MARK)
        return nullptr;
    return reinterpret_cast<GM_ENE_COM_WORK*>(obj);
}

void gmEneRelease(GS_TASK_HEADER* header) {
    auto* w = static_cast<GM_ENE_COM_WORK*>(gsTaskGetWork(header));
    if (w != nullptr && w->mapRec != nullptr) {
        // Spare records are tested first because they return to their pool even when the object
        // was destroyed. For a destroyed object's ordinary record x stays 0xFF, so it does not
        // spawn again.
        if (gmEvtIsSpareRecord(w->mapRec))
            gmEvtFreeSpareRecord(w->mapRec);
        else if (!(w->eneFlag & GM_ENE_DESTROYED))
            w->mapRec->x = w->mapRecX;
    }
    // Comes last, since the lines above still read the work.
    objRelease(header);
}

void gmEneDamage(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr)
        return;
    GM_ENE_COM_WORK* w = reinterpret_cast<GM_ENE_COM_WORK*>(self->owner);
    // Only an attacker of the player's class is taken as the player.
    GM_OBJ_WORK* attacker = other != nullptr ? other->owner : nullptr;
    GM_OBJ_WORK* player =
        attacker != nullptr && attacker->category == kPlayerClass ? attacker : nullptr;
    // Hit points count the hits survived before the fatal one: with 2, the third hit defeats; with
    // 0, the first does.
    if (w->hitPoints > 0) {
        --w->hitPoints;
        // The hit is also counted in the record's last byte, which outlives the object. The cast
        // wraps 255 to 0.
        if (w->mapRec != nullptr)
            gmEvtRecSetLastByte(w->mapRec, static_cast<uint8_t>(gmEvtRecLastByte(w->mapRec) + 1));
        w->damageTimer = kDamageFrames;
        w->rectAtk.atkPower = 0;
    } else {
        defeat(w, player);
    }
    if (player != nullptr)
        gmPlyReboundFromHit(player);
}

void gmEneMoveDefault(GM_OBJ_WORK* obj) {
    GM_ENE_COM_WORK* w = reinterpret_cast<GM_ENE_COM_WORK*>(obj);
    // The pointer is dropped while the dead object can still be examined. A kind that installs its
    // own moveProc must do this itself if it uses attachObj.
    if (w->attachObj != nullptr && (w->attachObj->objFlags & GM_OBJ_DEAD))
        w->attachObj = nullptr;
}

void gmEnePostStateDefault(GM_OBJ_WORK* obj) { objMoveStep(obj); }
