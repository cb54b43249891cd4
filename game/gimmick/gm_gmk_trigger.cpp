// Rectangle triggers and stage markers.
#include "game/gimmick/gm_gmk_trigger.h"

#include <cmath>
#include <cstdio>

#include "game/enemy/gm_boss_final.h"
#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gimmick.h"
#include "game/gimmick/gm_gmk_ppillar.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_play_hooks.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_object.h"

namespace {

// Builds the invisible map objects that act on the player or an enemy, in two designs. Box
// triggers get a touch rectangle sized from their map record, and a contact callback looks up the
// player, then applies the effect that the record's type and flags select. Watchers set up no
// rectangle here; except for the marker, they poll from stateProc. The enemy push and the
// final-boss trigger keep polling until their action succeeds and then mark themselves dead, while
// the warning repeats on a counter. Settings are read back from the record, so an object without
// one does nothing on contact.
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr uint32_t kBigWork = 2048;
constexpr uint32_t kInvisibleMove = GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN | GM_MOVE_ONE_WAY_OFF;
constexpr uint32_t kWatcherMove = GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
constexpr uint16_t kPushedPieceType = 349;
constexpr uint16_t kFinalBossType = 55;
constexpr int32_t kFinalStage = 16;
constexpr FX32 kNear = 64 * kPx;
constexpr int16_t kPushViewMargin = 96;

// The cast holds only for objects whose work begins with GM_ENE_COM_WORK, which is why callers
// pass trigger owners or objects of the enemy category.
GM_MAP_EVENT_REC* recordOf(const GM_OBJ_WORK* obj) {
    return obj != nullptr ? reinterpret_cast<const GM_ENE_COM_WORK*>(obj)->mapRec : nullptr;
}

void setTriggerRect(GM_ENE_COM_WORK* w, const GM_GMK_TRIGGER_BOX& box, GM_HIT_PROC routine) {
    GM_HIT_RECT& r = w->rectTouch;
    objHitRectSet3D(&r, box.x0, box.y0, -16, box.x1, box.y1, 16);
    r.atkPower = 1;
    r.defPower = 0;
    r.atkBits = 0;
    r.immuneBits = 0xFFFE;
    objHitRectSetGroup(&r, 1, 1);
    // Old hit marks are cleared before the rectangle goes active, so it starts without a contact
    // left over. The owner must be set as well, because the contact routine reaches the record
    // through it.
    r.flags &= ~(GM_RECT_WAS_HIT | GM_RECT_HAS_HIT | GM_RECT_HIT_PENDING);
    r.flags |= GM_RECT_ACTIVE | GM_RECT_NO_ATK_MARK | GM_RECT_NO_DEF_MARK;
    r.owner = &w->obj;
    r.onDefend = routine;
}

GM_ENE_COM_WORK* createTrigger(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, bool doubled,
                               GM_HIT_PROC routine) {
    // The null test has to come first, since the box is computed from the record's parameters.
    if (record == nullptr)
        return nullptr;
    GM_ENE_COM_WORK* w = gmEneCreate(GM_GMK_PRIORITY, record, x, y, sizeof(GM_ENE_COM_WORK));
    if (w == nullptr)
        return nullptr;
    setTriggerRect(w, gmGmkTriggerBox(record, doubled), routine);
    w->obj.moveFlags |= kInvisibleMove;
    return w;
}

// The watchers: the big work, no range check.
GM_ENE_COM_WORK* createWatcher(GM_MAP_EVENT_REC* record, FX32 x, FX32 y) {
    GM_ENE_COM_WORK* w = gmEneCreate(GM_GMK_PRIORITY, record, x, y, kBigWork);
    if (w == nullptr)
        return nullptr;
    w->obj.objFlags |= GM_OBJ_NO_RANGE_CHECK;
    w->obj.moveFlags |= kWatcherMove;
    return w;
}

bool inLandingState(int32_t state) {
    return state == GM_PLY_ST_SPRING || state == GM_PLY_ST_CANNON_SHOT ||
           state == GM_PLY_ST_CATAPULT_SHOT || state == GM_PLY_ST_CATAPULT_ROLL;
}

// Bits are only ever added to plyFlags2 here. With record flags 0x82 and an airborne player in the
// spring state who faces right, 0x800, 0x1 and 0x2000000 are all set; facing left, the last one is
// left out.
void landingRequest(const GM_MAP_EVENT_REC* r, GM_PLY_WORK* p) {
    if (r->flags & 0x80) {
        if (!inLandingState(p->stateId))
            return;
        p->plyFlags2 |= 0x800;
    }
    // A player on the ground gets no landing request, yet keeps the 0x800 bit if it was set just
    // above.
    if (!(p->obj.moveFlags & GM_MOVE_IN_AIR))
        return;
    p->plyFlags2 |= 0x1;
    const bool facesLeft = (p->obj.dispFlags & GM_DISP_MIRROR_X) != 0;
    // 0x10 overrides the facing bits. 0x2 works for a player facing right and 0x1 for one facing
    // left, so a record with both accepts either direction.
    if (r->flags & 0x10)
        p->plyFlags2 |= 0x2;
    else if ((r->flags & 0x2) && !facesLeft)
        p->plyFlags2 |= 0x2000000;
    else if ((r->flags & 0x1) && facesLeft)
        p->plyFlags2 |= 0x2000000;
}

// 8 px steps of three bits, doubled in the cart, negated by the sign bit.
int16_t cameraTarget(uint32_t bits, bool negative, bool inCart) {
    // The mask drops the sign bit and anything above it, so callers can pass the flags unmasked.
    // Bits 5, negative and in the cart, give 5, 10, -10 and finally -80 px; the extreme of 112 px
    // fits easily in 16 bits.
    int32_t a = static_cast<int32_t>(bits & 7);
    if (inCart)
        a *= 2;
    if (negative)
        a = -a;
    return static_cast<int16_t>(8 * a);
}

// Returns the first match in list order. Each search resumes from the previous object, and objects
// without a record are skipped.
GM_OBJ_WORK* firstEnemyOfType(uint16_t type) {
    for (GM_OBJ_WORK* o = objFindByCategory(nullptr, GM_ENE_CLASS_ENEMY); o != nullptr;
         o = objFindByCategory(o, GM_ENE_CLASS_ENEMY)) {
        const GM_MAP_EVENT_REC* r = recordOf(o);
        if (r != nullptr && r->type == type)
            return o;
    }
    return nullptr;
}

// A 64-bit square rounded to FX32.
int64_t squareFx(FX32 v) { return (static_cast<int64_t>(v) * v + 2048) >> 12; }

// lround rounds halves away from zero, so opposite directions get equal magnitudes; 1.5 becomes
// 6144.
FX32 roundedSpeed(float v) { return static_cast<FX32>(std::lround(v * 4096.0f)); }

}  // namespace

// The corner is read as signed bytes, so a box can start left of or above its object. A corner
// byte of 0xF0 with a size of 32 spans -16 to 16, or -32 to 32 when doubled, because doubling
// follows the sum and scales position and size alike.
GM_GMK_TRIGGER_BOX gmGmkTriggerBox(const GM_MAP_EVENT_REC* record, bool doubled) {
    const int16_t p0 = static_cast<int8_t>(record->param[0]);
    const int16_t p1 = static_cast<int8_t>(record->param[1]);
    int16_t x0 = p0;
    int16_t y0 = p1;
    int16_t x1 = static_cast<int16_t>(p0 + record->param[2]);
    int16_t y1 = static_cast<int16_t>(p1 + record->param[3]);
    if (doubled) {
        x0 = static_cast<int16_t>(2 * x0);
        y0 = static_cast<int16_t>(2 * y0);
        x1 = static_cast<int16_t>(2 * x1);
        y1 = static_cast<int16_t>(2 * y1);
    }
    return GM_GMK_TRIGGER_BOX{x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 < x1 ? x1 : x0,
                              y0 < y1 ? y1 : y0};
}

GM_OBJ_WORK* gmGmkTriggerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* w = createTrigger(record, x, y, false, gmGmkTriggerOnContact);
    return w != nullptr ? &w->obj : nullptr;
}

// Runs as the onDefend routine of the box. Types without a case do nothing, and only type 283
// retires its trigger; the others act again on each later contact.
void gmGmkTriggerOnContact(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    GM_MAP_EVENT_REC* r = player != nullptr ? recordOf(self->owner) : nullptr;
    if (r == nullptr)
        return;
    GM_PLY_WORK* p = reinterpret_cast<GM_PLY_WORK*>(player);
    const bool inCart = (p->plyFlags & GM_PLY_FLAG_IN_CART) != 0;
    switch (r->type) {
        case 60: landingRequest(r, p); break;
        // Types 61 and 62 are a pair: nothing here restores the bit when the player leaves the
        // box, so the layer holds until something else changes it.
        case 61: player->objFlags &= ~GM_OBJ_COLL_LAYER1; break;
        case 62: player->objFlags |= GM_OBJ_COLL_LAYER1; break;
        case 99: gmPlyKill(player); break;
        case 131:
            // The low nibble holds x and the high nibble y, each with its sign in the top bit.
            // Flags 0x9D outside the cart give x -40 and y -8. Both axes are written each time, so
            // a nibble of zero recentres its axis.
            p->camTargetX = cameraTarget(r->flags, (r->flags & 0x8) != 0, inCart);
            p->camTargetY = cameraTarget(r->flags >> 4, (r->flags & 0x80) != 0, inCart);
            break;
        case 162:
            if (!(gsGameStatus.statusFlag & GS_STATUS_MENU_START))
                if (OBJ_CAMERA_WORK* c = objCameraGet(0))
                    c->flags |= OBJ_CAMERA_PLAYER_ROLL;
            break;
        case 195: gmPlaySpecialSwitchSet(r->flags & 0xF); break;
        case 276: gmPlayEndingCtrlTrigger1(); break;
        case 277: gmPlayEndingCtrlTrigger2(); break;
        case 283: {
            // Once per play, whether the row is one that loads or not. Only
            // the final stage takes its boss data by rows: every other stage
            // builds its boss data with the stage (stage 20 shares the final
            // stage's map), and a row load would replace the archive under it.
            if (gsGameStatus.stageId == kFinalStage)
                gmPlayBossDataLoad(r->flags);
            auto* w = reinterpret_cast<GM_ENE_COM_WORK*>(self->owner);
            // These marks sit outside the stage test, so the trigger retires in every stage, even
            // where nothing was loaded.
            w->eneFlag |= GM_ENE_DESTROYED;
            w->obj.objFlags |= GM_OBJ_NO_HIT_RECTS | GM_OBJ_KILL;
            break;
        }
        case 286: gmGmkPPillarSetGroup(r->flags & 0xF); break;
        default: break;
    }
}

GM_OBJ_WORK* gmGmkSpinTriggerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* w = createTrigger(record, x, y, true, gmGmkSpinTriggerOnContact);
    if (w == nullptr)
        return nullptr;
    w->obj.pos.z = -32 * kPx;
    return &w->obj;
}

void gmGmkSpinTriggerOnContact(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr)
        return;
    GM_PLY_WORK* p = reinterpret_cast<GM_PLY_WORK*>(player);
    // The spin is started only on entry, so staying in the area does not restart it, while the
    // 0x10000 bit is renewed on each contact.
    if (p->stateId != GM_PLY_ST_FORCE_SPIN)
        gmPlyForceSpin(player);
    p->plyFlags2 |= 0x10000;
}

GM_OBJ_WORK* gmGmkEnemyPushCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* w = createWatcher(record, x, y);
    if (w == nullptr)
        return nullptr;
    w->obj.drawProc = nullptr;
    w->obj.postProc = nullptr;
    w->obj.stateProc = gmGmkEnemyPushMain;
    return &w->obj;
}

int gmGmkEnemyPushIsNear(const GM_OBJ_WORK* trigger, const GM_OBJ_WORK* enemy) {
    const FX32 dx = enemy->pos.x - trigger->pos.x;
    const FX32 dy = enemy->pos.y - trigger->pos.y;
    // The per-axis test rejects distant enemies before any squaring. The circle test below then
    // cuts the corners: at 50 px on both axes, 5000 exceeds 4096 and the enemy is not near.
    // Exactly 64 px along one axis still counts.
    if (dx > kNear || dx < -kNear || dy > kNear || dy < -kNear)
        return 0;
    return squareFx(dx) + squareFx(dy) <= squareFx(kNear);
}

int gmGmkEnemyPushAim(GM_OBJ_WORK* trigger, GM_OBJ_WORK* enemy) {
    const GM_MAP_EVENT_REC* r = recordOf(trigger);
    if (r == nullptr)
        return 0;
    const float speed = static_cast<float>(r->param[2]) / 10.0f;
    // The hold waits for a player who lags behind the piece on its way
    // (toward the target's side); a piece left behind by a player who ran
    // ahead flies on after him.
    const GM_OBJ_WORK* player = gmMainWork.player;
    // A null player makes this false, which also guards the dereference in the next condition. A
    // horizontal parameter of 0 counts as heading right.
    const bool pieceAhead =
        player != nullptr && (static_cast<int8_t>(r->param[0]) < 0 ? enemy->pos.x < player->pos.x
                                                                   : enemy->pos.x > player->pos.x);
    if (pieceAhead && player->pos.y >= enemy->pos.y && (r->flags & 0x1) &&
        objIsOutOfView(enemy->pos.x, enemy->pos.y, kPushViewMargin, enemy->viewLeft, enemy->viewTop,
                       enemy->viewRight, enemy->viewBottom)) {
        enemy->vel.x = 0;
        enemy->vel.y = 0;
        return 0;
    }
    // The target is offset from the trigger in 64 px steps, and param[2] is the speed in tenths.
    // With parameters 3, -4 and 50 and the enemy on the trigger, the offset is 192, -256 px, the
    // direction 0.6, -0.8 and the velocity 3, -4, stored as 12288 and -16384.
    const FX32 tx = trigger->pos.x + static_cast<int8_t>(r->param[0]) * 64 * kPx;
    const FX32 ty = trigger->pos.y + static_cast<int8_t>(r->param[1]) * 64 * kPx;
    const float vx = static_cast<float>(tx - enemy->pos.x) / 4096.0f;
    const float vy = static_cast<float>(ty - enemy->pos.y) / 4096.0f;
    const float length = std::sqrt(vx * vx + vy * vy);
    // At the target itself there is no direction: no speed.
    if (length == 0.0f) {
        enemy->vel.x = 0;
        enemy->vel.y = 0;
        return 1;
    }
    enemy->vel.x = roundedSpeed(vx / length * speed);
    enemy->vel.y = roundedSpeed(vy / length * speed);
    return 1;
}

void gmGmkEnemyPushMain(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* enemy = firstEnemyOfType(kPushedPieceType);
    if (enemy == nullptr || !gmGmkEnemyPushIsNear(obj, enemy))
        return;
    const GM_MAP_EVENT_REC* r = recordOf(obj);
    // Flag 0x2 makes this a stop instead of a push: the piece halts, userFlags becomes 1 and no
    // target is computed.
    if (r != nullptr && (r->flags & 0x2)) {
        enemy->vel.x = 0;
        enemy->vel.y = 0;
        enemy->userFlags = 1;
    } else if (!gmGmkEnemyPushAim(obj, enemy)) {
        // A held piece leaves the trigger alive, so the aim is tried again on the next run.
        return;
    }
    // Reached only once the piece has been stopped or sent off. Clearing stateProc keeps this
    // trigger from acting on it twice.
    obj->objFlags |= GM_OBJ_DEAD;
    reinterpret_cast<GM_ENE_COM_WORK*>(obj)->eneFlag |= GM_ENE_DESTROYED;
    obj->stateProc = nullptr;
}

// Not a plain lookup: each successful call also sends the start signal.
GM_OBJ_WORK* gmGmkFinalBossFind() {
    GM_OBJ_WORK* boss = firstEnemyOfType(kFinalBossType);
    if (boss != nullptr)
        gmBossFinalSpawnerSignal(boss, GM_GMK_FINAL_BOSS_START);
    return boss;
}

void gmGmkFinalBossTriggerMain(GM_OBJ_WORK* obj) {
    const GM_OBJ_WORK* player = gmMainWork.player;
    if (player == nullptr || player->pos.x < obj->pos.x)
        return;
    // If the boss does not exist yet, the trigger stays and tries again while the player is at or
    // beyond its x position.
    if (gmGmkFinalBossFind() != nullptr)
        obj->objFlags |= GM_OBJ_DEAD;
}

GM_OBJ_WORK* gmGmkFinalBossTriggerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* w = createWatcher(record, x, y);
    if (w == nullptr)
        return nullptr;
    w->obj.dispFlags &= ~GM_DISP_HIDDEN;
    w->obj.moveFlags &= ~GM_MOVE_GRAVITY;
    w->obj.stateProc = gmGmkFinalBossTriggerMain;
    return &w->obj;
}

GM_OBJ_WORK* gmGmkMarkerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* w = createWatcher(record, x, y);
    if (w == nullptr)
        return nullptr;
    w->obj.dispFlags &= ~GM_DISP_HIDDEN;
    w->obj.moveFlags &= ~GM_MOVE_GRAVITY;
    // With no state routine, the marker does nothing by itself and only holds its place and
    // record.
    w->obj.stateProc = nullptr;
    return &w->obj;
}

GM_OBJ_WORK* gmGmkWarningCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr)
        return nullptr;
    GM_ENE_COM_WORK* w = createWatcher(record, x, y);
    if (w == nullptr)
        return nullptr;
    w->obj.dispFlags |= GM_DISP_HIDDEN;
    w->obj.work0 = static_cast<int8_t>(record->param[0]);
    w->obj.work1 = 0;
    w->obj.stateProc = gmGmkWarningMain;
    return &w->obj;
}

GM_OBJ_WORK* gmGmkWarningSpawn() { return gmEvtSpawnByType(376, 0, 0, 0, 90, 0, 0, 0, 0); }

void gmGmkWarningMain(GM_OBJ_WORK* obj) {
    // The counter pauses in these states and resumes from where it stopped.
    if (gmMainWork.flags & (GM_MAIN_ACT_CLEARED | GM_MAIN_GAME_OVER | GM_MAIN_TITLE_CARD))
        return;
    ++obj->work1;
    // With an interval of 90 the sound plays on the 90th counted run, then counting restarts. An
    // interval of 0 plays it on every counted run, and a negative one becomes a huge unsigned
    // value that is practically never reached.
    if (static_cast<uint32_t>(obj->work1) < static_cast<uint32_t>(obj->work0))
        return;
    obj->work1 = 0;
    gsSoundPlaySe(nullptr, "Warning");
}
