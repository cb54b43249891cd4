// The steam pipe pieces: creation by type, the corner turn, the entrance's
// mouth and push, the exit's throw and re-arm.
#include "game/gimmick/gm_gmk_steam_pipe.h"

#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_object.h"

// Every piece starts in pieceMain, which keeps corners polling the main player, sends entrances
// and exits to wait, and stops the straight pieces. For a mouth, the hit handler stores the player
// and sets entered, and wait picks that up on its next run. An entrance then holds the player for
// kMouthFrames before push sends him off; an exit drops its block, throws him in out, and puts the
// block back in rearm. The stored player can vanish in between, as pieceMove clears it once dead,
// so the later states test it again.
GM_GMK_FAMILY gmGmkSteamPipeFamily = {"gmGmkSteamPipe", {}, false};

namespace {

constexpr int32_t kModelSlot = 997;
constexpr int32_t kTextureSlot = 998;
constexpr uint16_t kFirstType = 201;
constexpr uint16_t kExitType = 215;
constexpr int32_t kFinalZone = 4;
constexpr int32_t kLastCorner = 3;

constexpr FX32 kPx = GM_GMK_PIXEL;
// This has to stay below kCornerReach. A player who has just crossed a corner's centre can be up
// to 15 pixels past it, and corner ignores him from 16 pixels on.
constexpr FX32 kPipeSpeed = 15 * kPx;
constexpr FX32 kCornerReach = 16 * kPx;
constexpr int16_t kMouthFrames = 60;
constexpr int16_t kRearmFrames = 8;
constexpr uint16_t kExitLeftFlag = 0x1;
constexpr uint16_t kNeverSolidFlag = 0x2;
constexpr uint32_t kPushFlags3 = 0x86;
constexpr int32_t kExitEffect = 98;

GM_GMK_STEAM_PIPE_WORK* work(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_STEAM_PIPE_WORK*>(obj);
}
GM_PLY_WORK* ply(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_PLY_WORK*>(obj); }
// A null player counts as not alive, so the hit handlers can pass on the result of
// gmGmkContactPlayer unchecked.
bool alive(GM_OBJ_WORK* p) { return p != nullptr && !(ply(p)->plyFlags & GM_PLY_FLAG_DEAD); }
bool exitKind(int32_t kind) { return kind == GM_GMK_PIPE_EXIT_R || kind == GM_GMK_PIPE_EXIT_L; }

// Declared early because the states form a loop: wait leads to out, out to rearm, and rearm back
// to wait.
void wait(GM_OBJ_WORK* obj);

// ---- corners ----

// The turn of a player who crossed the centre this frame: placed there and
// sent on along the other axis by as far as he had passed it.
bool turn(GM_OBJ_WORK* c, GM_OBJ_WORK* p, uint32_t open) {
    const FX32 v = p->vel.x;
    if (v != 0) {
        // Where the player was before this frame's move. Testing the whole stretch from q to the
        // present position catches a centre he jumped over: at speed 15 and position 107, q is 92,
        // so a centre at 100 counts as crossed.
        const FX32 q = p->pos.x - v;
        const bool crossed =
            (v > 0 && (open & GM_GMK_PIPE_OPEN_LEFT) && q <= c->pos.x && c->pos.x <= p->pos.x) ||
            (v < 0 && (open & GM_GMK_PIPE_OPEN_RIGHT) && p->pos.x <= c->pos.x && c->pos.x <= q);
        if (!crossed)
            return false;
        // The distance past the centre is carried over to the new axis, so no travel is lost in
        // the turn: in the same example he comes out 7 pixels above or below it.
        const FX32 d = std::abs(p->pos.x - c->pos.x);
        const bool down = (open & GM_GMK_PIPE_OPEN_BOTTOM) != 0;
        p->pos.x = c->pos.x;
        p->pos.y = c->pos.y + (down ? d : -d);
        p->vel.x = 0;
        p->vel.y = down ? kPipeSpeed : -kPipeSpeed;
        return true;
    }
    // Reached just when there is no sideways speed, so a player still moving along x is never
    // turned as a vertical one. With w zero, neither case below matches and nothing happens.
    const FX32 w = p->vel.y;
    const FX32 q = p->pos.y - w;
    const bool crossed =
        (w > 0 && (open & GM_GMK_PIPE_OPEN_TOP) && q <= c->pos.y && c->pos.y <= p->pos.y) ||
        (w < 0 && (open & GM_GMK_PIPE_OPEN_BOTTOM) && p->pos.y <= c->pos.y && c->pos.y <= q);
    if (!crossed)
        return false;
    const FX32 d = std::abs(p->pos.y - c->pos.y);
    const bool left = (open & GM_GMK_PIPE_OPEN_LEFT) != 0;
    p->pos.x = c->pos.x + (left ? -d : d);
    p->pos.y = c->pos.y;
    p->vel.x = left ? -kPipeSpeed : kPipeSpeed;
    p->vel.y = 0;
    return true;
}

void corner(GM_OBJ_WORK* c) {
    GM_OBJ_WORK* p = gmMainWork.player;
    if (p == nullptr)
        return;
    // Leaving the square around the centre clears the inside mark, which lets the corner turn the
    // player again on a later pass.
    if (std::abs(p->pos.x - c->pos.x) >= kCornerReach ||
        std::abs(p->pos.y - c->pos.y) >= kCornerReach) {
        c->userFlags = 0;
        return;
    }
    // The mark allows one turn per pass, and a player who isn't in the pipe state can cross the
    // corner freely.
    if (!alive(p) || ply(p)->stateId != GM_PLY_ST_PIPE || c->userFlags != 0)
        return;
    // The table has four rows, and pieceMain calls corner for kinds up to 3, which keeps the index
    // in range.
    if (!turn(c, p, gmGmkSteamPipeCornerOpenings[work(c)->kind]))
        return;
    gsSoundPlaySe(nullptr, "PipeMoving");
    c->userFlags = 1;
}

void pieceMain(GM_OBJ_WORK* obj) {
    const int32_t kind = work(obj)->kind;
    if (kind <= kLastCorner)
        corner(obj);
    else if (kind > GM_GMK_PIPE_EXIT_L)
        obj->stateProc = nullptr;
    else
        obj->stateProc = wait;
}

// ---- entrances and exits ----

void take(GM_OBJ_WORK* obj, GM_OBJ_WORK* player) {
    GM_GMK_STEAM_PIPE_WORK* w = work(obj);
    // Switches off the piece's hit rectangles so the same contact can't take the player twice
    // while the states are working on him.
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    w->entered = 1;
    w->player = player;
}

void inHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* p = gmGmkContactPlayer(self, other);
    if (alive(p)) {
        GM_OBJ_WORK* obj = self->owner;
        // Only the height is lined up here; wait sets both coordinates when it starts the hold.
        p->pos.y = obj->pos.y;
        gmPlyEnterSteamPipe(p);
        take(obj, p);
        gmPadVibPulse(60.0f);
    }
    gmGmkRearm(self);
}

void exitHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* p = gmGmkContactPlayer(self, other);
    // Requiring the pipe state means a player who touches the mouth from outside isn't caught. One
    // who is caught is stopped dead until out launches him.
    if (alive(p) && ply(p)->stateId == GM_PLY_ST_PIPE) {
        p->vel.x = 0;
        p->vel.y = 0;
        take(self->owner, p);
    }
}

void exitBlock(GM_OBJ_WORK* obj) {
    if (!(obj->userFlags & kNeverSolidFlag))
        work(obj)->gmk.com.collBlock.owner = obj;
}

void rearm(GM_OBJ_WORK* obj) {
    GM_GMK_STEAM_PIPE_WORK* w = work(obj);
    // Set to 8, the counter lets the work below happen on the eighth run. Until then the block
    // stays off, leaving the launched player time to get clear of it.
    if (--w->counter > 0)
        return;
    exitBlock(obj);
    w->entered = 0;
    obj->stateProc = wait;
}

void out(GM_OBJ_WORK* obj) {
    GM_GMK_STEAM_PIPE_WORK* w = work(obj);
    // wait sets the counter to 0 for an exit, so this falls through on the first run and the throw
    // comes without a delay.
    if (--w->counter > 0)
        return;
    const bool left = (obj->userFlags & kExitLeftFlag) != 0;
    if (GM_OBJ_WORK* eff = gmEffCreate(kExitEffect, obj)) {
        eff->pos = obj->pos;
        eff->pos.x += (left ? -56 : 56) * kPx;
        eff->angle.z = left ? 0xC000 : 0x4000;
    }
    // If the player has been forgotten meanwhile, the effect and sound still play and the exit
    // still goes on to rearm.
    if (GM_OBJ_WORK* p = w->player) {
        gmPlyPipeExitLaunch(p, left ? -kPipeSpeed : kPipeSpeed);
        p->work0 = 60;
    }
    gsSoundPlaySe(nullptr, "PipeOut");
    w->counter = kRearmFrames;
    obj->stateProc = rearm;
}

void push(GM_OBJ_WORK* obj) {
    GM_GMK_STEAM_PIPE_WORK* w = work(obj);
    if (--w->counter > 0)
        return;
    if (GM_OBJ_WORK* p = w->player) {
        p->moveFlags |= GM_MOVE_IN_AIR;
        gmPlySetPushSpeed(p, w->kind == GM_GMK_PIPE_ENTRANCE_R ? kPipeSpeed : -kPipeSpeed, 0);
        ply(p)->plyFlags3 |= kPushFlags3;
    }
    gsSoundPlaySe(nullptr, "PipeMoving");
    obj->stateProc = nullptr;
}

void wait(GM_OBJ_WORK* obj) {
    GM_GMK_STEAM_PIPE_WORK* w = work(obj);
    if (!w->entered)
        return;
    if (exitKind(w->kind)) {
        w->counter = 0;
        // The block has to go before the launch, or the solid exit would stand in the player's
        // way.
        w->gmk.com.collBlock.owner = nullptr;
        obj->stateProc = out;
        return;
    }
    w->counter = kMouthFrames;
    gsSoundPlaySe(nullptr, "PipeIn");
    if (GM_OBJ_WORK* p = w->player) {
        p->pos.x = obj->pos.x;
        p->pos.y = obj->pos.y;
    }
    obj->stateProc = push;
}

// The stored player is forgotten once it is dead.
void pieceMove(GM_OBJ_WORK* obj) {
    gmEneMoveDefault(obj);
    GM_GMK_STEAM_PIPE_WORK* w = work(obj);
    // This tests the object's own dead flag rather than the player flag used by alive, because the
    // concern here is a pointer to an object about to disappear.
    if (w->player != nullptr && (w->player->objFlags & GM_OBJ_DEAD))
        w->player = nullptr;
}

GM_GMK_STEAM_PIPE_WORK* createBase(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t model) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_STEAM_PIPE_WORK), GM_GMK_PRIORITY,
                                 &gmGmkSteamPipeFamily, model);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    // The parameter is read as a signed byte in steps of 8 pixels, so -4 gives -32 pixels. The
    // record is used without a test, so callers have to reject a null one first.
    gmGmkSetUsualFlags(obj, static_cast<int8_t>(record->param[0]) * 8 * kPx);
    // Pieces start with hit rectangles off, and setup turns them on again for entrances and exits
    // alone.
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->moveProc = pieceMove;
    return work(obj);
}

void setup(GM_GMK_STEAM_PIPE_WORK* w, int32_t kind) {
    GM_OBJ_WORK* obj = &w->gmk.com.obj;
    if (kind >= GM_GMK_PIPE_ENTRANCE_R && kind <= GM_GMK_PIPE_EXIT_L) {
        // The mouths' boxes, x range by kind; y -16..16.
        static constexpr int16_t kBoxes[4][2] = {{8, 40}, {-40, -8}, {48, 80}, {-80, -48}};
        // The four mouth kinds are consecutive, 4 to 7, so subtracting the first gives the row.
        // The exits' boxes allow for the 32 pixels their creator shifts them: a right exit's
        // 48..80 covers 16..48 from its place on the map.
        const int16_t* box = kBoxes[kind - GM_GMK_PIPE_ENTRANCE_R];
        w->gmk.com.rectDef.flags &= ~GM_RECT_ACTIVE;
        w->gmk.com.rectAtk.flags &= ~GM_RECT_ACTIVE;
        GM_HIT_RECT& r = w->gmk.com.rectTouch;
        gmGmkSetContactBox(&r, box[0], -16, box[1], 16, exitKind(kind) ? exitHit : inHit, false);
        r.offset = GM_OBJ_VEC{0, 0, 0};
        r.flags &= ~(GM_RECT_WAS_HIT | GM_RECT_HAS_HIT | GM_RECT_HIT_PENDING);
        // An exit's block is left alone here, since its creator has already sized it and decided
        // whether it is solid.
        if (!exitKind(kind)) {
            GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
            b.owner = obj;
            b.left = -14;
            b.top = -34;
            b.width = 32;
            b.height = 16;
        }
        obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    }
    w->kind = kind;
    w->entered = 0;
    obj->stateProc = pieceMain;
}

}  // namespace

GM_OBJ_WORK* gmGmkSteamPipeCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    // Accepts types 201 to 214, which keeps the table index below in 0..13; type 215, the exit,
    // has a creator of its own.
    if (record == nullptr || record->type < kFirstType || record->type >= kExitType) {
        std::fprintf(stderr, "gmGmkSteamPipeCreate: type %d is not a pipe piece\n",
                     record != nullptr ? record->type : -1);
        gmGmkDecline(record);
        return nullptr;
    }
    const GM_GMK_STEAM_PIPE_TYPE& t = gmGmkSteamPipeTypes[record->type - kFirstType];
    const bool final = gmGmkZoneKind() == kFinalZone;
    GM_GMK_STEAM_PIPE_WORK* w = createBase(record, x, y, final ? t.modelFinal : t.modelOther);
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->gmk.com.obj;
    obj->pos.z += t.zAdd * kPx;
    if (final)
        obj->angle.z = t.angleZFinal;
    setup(w, t.kind);
    return obj;
}

GM_OBJ_WORK* gmGmkSteamPipeExitCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkSteamPipeExitCreate: no record\n");
        return nullptr;
    }
    const bool left = (record->flags & kExitLeftFlag) != 0;
    GM_GMK_STEAM_PIPE_WORK* w = createBase(record, x, y, left ? 3 : 2);
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->gmk.com.obj;
    obj->pos.z += 32 * kPx;
    // Stored before exitBlock is called, which reads the never-solid bit from here; out later
    // reads the direction from the same field.
    obj->userFlags = record->flags;
    obj->pos.x += (left ? 32 : -32) * kPx;
    GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
    b.left = 0;
    b.top = -32;
    b.width = 64;
    b.height = 64;
    exitBlock(obj);
    setup(w, left ? GM_GMK_PIPE_EXIT_L : GM_GMK_PIPE_EXIT_R);
    return obj;
}

void gmGmkSteamPipeBuild() { gmGmkFamilyBuild(&gmGmkSteamPipeFamily, kModelSlot, kTextureSlot); }
void gmGmkSteamPipeRelease() { gmGmkFamilyRelease(&gmGmkSteamPipeFamily); }
