// The seesaw: the board and its fulcrum, the group tilt, the landing test on
// the board's top line, the ride (stick tilt, rolling under the slope) and
// the launch off an end.
#include "game/gimmick/gm_gmk_seesaw.h"

#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_eff_obj.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"

// Runs each board through three states: idle tests whether the player's movement crosses the top
// line, starting hands the player over and works out where on the board the ride begins, and
// riding tilts the board and rolls the player until an end is passed or the ride breaks off. The
// boards meet in gmGmkSeesawStage: the ridden board publishes its tilt there for its group, and a
// second board takes over a ride by replacing the active pointer. Build clears that state, so it
// has to run before boards are created.
GM_GMK_FAMILY gmGmkSeesawFamily = {"gmGmkSeesaw", {}, false};
GM_GMK_SEESAW_STAGE gmGmkSeesawStage = {};

namespace {

constexpr int32_t kModelSlot = 958;
constexpr int32_t kTextureSlot = 959;
constexpr FX32 kPx = GM_GMK_PIXEL;
// 65536 units make a full turn, so this is about 25.3 degrees either way. The bound also keeps the
// cosine well above 0, which the divisions by it rely on.
constexpr int16_t kTiltLimit = 4608;
constexpr int16_t kReturnStep = 256;
constexpr int16_t kReturnDelay = 60;
constexpr int16_t kStickLimit = 256;
constexpr int16_t kCueEvery = 8;
constexpr int64_t kEnd = 0x38800;  // 56.5 px along the board
constexpr FX32 kMinLaunchX = 256;
constexpr FX32 kLaunchX = 1024;
// 1280 units are 5/16 of a pixel.
constexpr FX32 kCrossSlackY = 1280;

struct FulcrumWork {
    GM_EFF_OBJ eff;
    GM_OBJ_MODEL model;
};

GM_GMK_SEESAW_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_SEESAW_WORK*>(obj); }
GM_PLY_WORK* ply(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_PLY_WORK*>(obj); }

struct Frame {
    FX32 s, c;          // sin and cos of the tilt
    FX32 lineX, lineY;  // B + (29 S, -29 C)
};

Frame frameOf(const GM_OBJ_WORK* obj, int16_t tilt) {
    const auto a = static_cast<ANGLE16>(static_cast<uint16_t>(tilt));
    Frame f{gsFxSin(a), gsFxCos(a), 0, 0};
    f.lineX = obj->pos.x + 29 * f.s;
    f.lineY = obj->pos.y - 29 * f.c;
    return f;
}

void idle(GM_OBJ_WORK* obj);
void starting(GM_OBJ_WORK* obj);
void riding(GM_OBJ_WORK* obj);

// Bounds are included and may come in either order, since the player can move left or right.
bool between(int64_t v, int64_t a, int64_t b) {
    return a <= b ? a <= v && v <= b : b <= v && v <= a;
}

// The crossing of the player's movement of this frame with the top line,
// when it lies on the board and on the movement.
bool landingAt(GM_OBJ_WORK* obj, const GM_OBJ_WORK* p, FX32* cx, FX32* cy) {
    const Frame f = frameOf(obj, work(obj)->tilt);
    const GM_OBJ_VEC m = p->frameMove;
    if (m.x == 0 && m.y == 0)
        return false;
    // A cheap rejection first: the player must be within the board's half width plus 32 px of the
    // line's middle.
    if (std::llabs(static_cast<int64_t>(p->pos.x) - (obj->pos.x + 29 * f.s)) >
        static_cast<int64_t>(56) * f.c + 32 * kPx)
        return false;
    // The start of this frame's movement, found by going back from the present position.
    const int64_t ax = p->pos.x - m.x, ay = p->pos.y - m.y;
    // Signed distances (times 4096) of both ends from the line.
    const int64_t sA = (ax - f.lineX) * -f.s + (ay - f.lineY) * f.c;
    // Negative is above the line, positive below.
    const int64_t sP = (static_cast<int64_t>(p->pos.x) - f.lineX) * -f.s +
                       (static_cast<int64_t>(p->pos.y) - f.lineY) * f.c;
    // Equal distances mean movement parallel to the line; this also keeps the division below from
    // dividing by 0.
    if (sA == sP)
        return false;
    // The crossing divides the movement in the ratio of the distances: from 10 px above to 30 px
    // below it lies at -10 / (-10 - 30), a quarter of the way. The common factor 4096 cancels out.
    const int64_t x = ax + m.x * sA / (sA - sP);
    const int64_t y = ay + m.y * sA / (sA - sP);
    const int64_t halfX = static_cast<int64_t>(56) * f.c;
    // On a level board the sine is 0, so the 2 units are all the height tolerance left.
    const int64_t halfY = static_cast<int64_t>(56) * std::abs(f.s) + 2;
    if (std::llabs(x - f.lineX) > halfX || std::llabs(y - f.lineY) > halfY)
        return false;
    // There is no slack in x. A player falling straight down has equal x values and passes, so the
    // height test below decides.
    if (!between(x, ax, p->pos.x))
        return false;
    const int64_t y0 = ay < p->pos.y ? ay : p->pos.y;
    const int64_t y1 = ay < p->pos.y ? p->pos.y : ay;
    if (y < y0 - kCrossSlackY || y > y1 + kCrossSlackY)
        return false;
    *cx = static_cast<FX32>(x);
    *cy = static_cast<FX32>(y);
    return true;
}

// The idle frame; the landing test is left out when a ride has just ended
// in this frame, so that a ride that cannot go on does not start again at
// once (and again, without end).
void idleStep(GM_OBJ_WORK* obj, bool landingTest) {
    GM_GMK_SEESAW_WORK* w = work(obj);
    GM_GMK_SEESAW_STAGE& st = gmGmkSeesawStage;
    // A board of the active group copies the shared tilt and keeps its delay full, so its wait
    // starts only when another group number is stored.
    if (st.activeGroup == w->group) {
        w->tilt = st.tilt[w->group];
        w->returnDelay = kReturnDelay;
    } else if (w->tilt != w->restTilt) {
        // After 60 frames of waiting the board turns 256 units a frame and is clamped at its rest
        // tilt; from 4608 to level takes 18 frames.
        if (w->returnDelay > 0) {
            --w->returnDelay;
        } else if (w->tilt < w->restTilt) {
            w->tilt = static_cast<int16_t>(
                w->tilt + kReturnStep > w->restTilt ? w->restTilt : w->tilt + kReturnStep);
        } else {
            w->tilt = static_cast<int16_t>(
                w->tilt - kReturnStep < w->restTilt ? w->restTilt : w->tilt - kReturnStep);
        }
    }
    obj->angle.z = static_cast<uint16_t>(w->tilt);

    GM_OBJ_WORK* p = gmMainWork.player;
    if (!landingTest || p == nullptr || (ply(p)->plyFlags & GM_PLY_FLAG_DEAD) ||
        (p->objFlags & GM_OBJ_NO_HIT_RECTS))
        return;
    // A player in the air and moving up passes through the board from below.
    if (!(p->moveFlags & GM_MOVE_ON_GROUND) && p->frameMove.y < 0)
        return;
    FX32 cx = 0, cy = 0;
    if (!landingAt(obj, p, &cx, &cy))
        return;
    const Frame f = frameOf(obj, w->tilt);
    w->rider = p;
    // Taking off the 29 px offset leaves the x measured from the board's centre, the form starting
    // needs for the position.
    w->contactX = cx - 29 * f.s;
    w->contactY = cy;
    // With no board ridden the ride starts within this frame. Otherwise starting runs at this
    // board's next state call and decides on the takeover.
    if (st.active == nullptr) {
        starting(obj);
    } else {
        obj->stateProc = starting;
    }
}

void idle(GM_OBJ_WORK* obj) { idleStep(obj, true); }

void starting(GM_OBJ_WORK* obj) {
    GM_GMK_SEESAW_WORK* w = work(obj);
    GM_GMK_SEESAW_STAGE& st = gmGmkSeesawStage;
    GM_OBJ_WORK* p = w->rider;
    if (p == nullptr) {
        obj->stateProc = idle;
        return;
    }
    if (st.active != nullptr && st.active != obj) {
        // A takeover needs the player to move from the ridden board toward this one; standing
        // still is refused. The roll speed then carries over unchanged.
        const bool activeRight = st.active->pos.x > obj->pos.x;
        if (activeRight ? !(p->vel.x < 0) : !(p->vel.x > 0)) {
            obj->stateProc = idle;
            return;
        }
        w->rollSpeed = work(st.active)->rollSpeed;
    } else {
        // A fresh landing turns half of this frame's horizontal movement into roll speed.
        w->rollSpeed = p->frameMove.x / 2;
    }
    // This has to come before riding, which gives up at once unless the player is in
    // GM_PLY_ST_SEESAW.
    gmPlyRideSeesaw(p, obj);
    const Frame f = frameOf(obj, w->tilt);
    // Horizontal distance divided by the cosine gives distance along the board: at full tilt,
    // cosine about 0.904, 28 px across are about 31 px along.
    w->position = (static_cast<int64_t>(w->contactX) - obj->pos.x) * 4096 / f.c;
    // A board ridden until now sees the changed pointer in its next riding call and leaves.
    st.active = obj;
    obj->stateProc = riding;
    riding(obj);
}

void leaveRide(GM_OBJ_WORK* obj) {
    GM_GMK_SEESAW_WORK* w = work(obj);
    w->tiltSpeed = 0;
    w->cueCounter = 0;
    // After a takeover the pointer belongs to the other board and must stay.
    if (gmGmkSeesawStage.active == obj)
        gmGmkSeesawStage.active = nullptr;
    obj->stateProc = idle;
    idleStep(obj, false);
}

void riding(GM_OBJ_WORK* obj) {
    GM_GMK_SEESAW_WORK* w = work(obj);
    GM_GMK_SEESAW_STAGE& st = gmGmkSeesawStage;
    GM_OBJ_WORK* p = w->rider;
    if (p == nullptr || (p->objFlags & GM_OBJ_DEAD) || ply(p)->stateId != GM_PLY_ST_SEESAW ||
        st.active != obj || (p->moveFlags & GM_MOVE_NO_TERRAIN)) {
        leaveRide(obj);
        return;
    }
    st.activeGroup = w->group;
    w->returnDelay = kReturnDelay;

    // Full stick is 256 units a frame, so level to full tilt takes 18 frames.
    int32_t stick = gmPlyGetStickX(p);
    stick = stick < -kStickLimit ? -kStickLimit : (stick > kStickLimit ? kStickLimit : stick);
    w->tiltSpeed = static_cast<int16_t>(stick);
    if (w->tiltSpeed != 0) {
        int32_t t = w->tilt + w->tiltSpeed;
        // The cue sounds on the first of every 8 frames with the stick held, including frames
        // where the board is already at its limit.
        if (w->cueCounter == 0)
            gsSoundPlaySe(nullptr, "Seesaw");
        w->cueCounter = static_cast<int16_t>((w->cueCounter + 1) % kCueEvery);
        if (t >= kTiltLimit || t <= -kTiltLimit) {
            t = t > 0 ? kTiltLimit : -kTiltLimit;
            w->tiltSpeed = 0;
        }
        w->tilt = static_cast<int16_t>(t);
    }
    obj->angle.z = static_cast<uint16_t>(w->tilt);
    // Published after clamping, for the idle boards of the group to copy.
    st.tilt[w->group] = w->tilt;

    const Frame f = frameOf(obj, w->tilt);
    if (p->moveFlags & GM_MOVE_WALL_FRONT) {
        // At a wall the player did not reach the computed point, so the position is taken back
        // from the real x, the inverse of the tx formula below. Only speed into the wall is
        // cancelled.
        w->position = (static_cast<int64_t>(p->pos.x) - 29 * f.s - obj->pos.x) * 4096 / f.c;
        const bool facingLeft = (p->dispFlags & GM_DISP_MIRROR_X) != 0;
        if (facingLeft ? w->rollSpeed < 0 : w->rollSpeed > 0)
            w->rollSpeed = 0;
    }
    w->position += w->rollSpeed;
    // The slope's pull: at full tilt the sine is about 1751, adding 109 units a frame toward the
    // lower end. A level board adds nothing and does not slow the roll.
    w->rollSpeed += f.s / 16;

    const FX32 tx = static_cast<FX32>(f.lineX + ((w->position * f.c) >> 12));
    const FX32 ty = static_cast<FX32>(f.lineY + ((w->position * f.s) >> 12));
    if (w->rollSpeed < 0)
        p->dispFlags |= GM_DISP_MIRROR_X;
    else if (w->rollSpeed > 0)
        p->dispFlags &= ~GM_DISP_MIRROR_X;
    // On the board the player's velocity is set to the whole gap to the computed point, instead of
    // writing the position.
    if (std::llabs(w->position) <= kEnd) {
        p->vel.x = tx - p->pos.x;
        p->vel.y = ty - p->pos.y;
        return;
    }
    FX32 vx = static_cast<FX32>((static_cast<int64_t>(f.c) * w->rollSpeed) >> 12);
    const FX32 vy = static_cast<FX32>((static_cast<int64_t>(f.s) * w->rollSpeed) >> 12);
    // A launch that is nearly vertical gets a fixed quarter pixel a frame sideways: -100 becomes
    // -1024, and exactly 0 goes right.
    if (std::abs(vx) < kMinLaunchX)
        vx = vx < 0 ? -kLaunchX : kLaunchX;
    gmPlySeesawLaunch(p, vx, vy);
    w->tiltSpeed = 0;
    st.active = nullptr;
    st.activeGroup = 0;
    obj->stateProc = idle;
}

void seesawFree(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header))) {
        GM_GMK_SEESAW_WORK* w = work(obj);
        // When the count falls to 0, the next board created in the group starts from its own rest
        // tilt.
        if (gmGmkSeesawStage.live[w->group] > 0)
            --gmGmkSeesawStage.live[w->group];
        if (gmGmkSeesawStage.active == obj)
            gmGmkSeesawStage.active = nullptr;
    }
    gmEneRelease(header);
}

void makeFulcrum(GM_OBJ_WORK* board) {
    const GM_OBJ_MODEL* model = gmGmkFamilyModel(&gmGmkSeesawFamily, 1);
    // Without a model or a free object the board simply works without a fulcrum.
    if (model == nullptr)
        return;
    GM_OBJ_WORK* f = gmEffCreateChildObject(sizeof(FulcrumWork), nullptr);
    if (f == nullptr)
        return;
    // The model instance lies in the child's own work, which is why FulcrumWork's size was
    // requested.
    objAttachModel(f, &reinterpret_cast<FulcrumWork*>(f)->model, model);
    f->objFlags |= GM_OBJ_NO_HIT_RECTS;
    f->parent = board;
    f->pos = board->pos;
    f->pos.z -= kPx;
    f->dispFlags |= GM_DISP_NO_FACING | GM_DISP_NO_ROTATION;
    f->stateProc = nullptr;
}

int16_t restTiltOf(uint16_t type) {
    if (type == 174)
        return kTiltLimit;
    if (type == 175)
        return -kTiltLimit;
    return 0;
}

}  // namespace

GM_OBJ_WORK* gmGmkSeesawCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkSeesawCreate: no record\n");
        return nullptr;
    }
    // The byte is read as signed, so 200 becomes -56 and is refused; the group indexes the stage
    // arrays.
    const int32_t group = static_cast<int8_t>(record->param[0]);
    if (group < 0 || group >= GM_GMK_SEESAW_GROUPS) {
        std::fprintf(stderr, "gmGmkSeesawCreate: group %d is not 0-15\n", group);
        gmGmkDecline(record);
        return nullptr;
    }
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_SEESAW_WORK), GM_GMK_PRIORITY,
                                 &gmGmkSeesawFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_SEESAW_WORK* w = work(obj);
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->dispFlags &= ~GM_DISP_NO_ROTATION;
    // Set before makeFulcrum, which copies the position and goes one pixel further back.
    obj->pos.z = -kPx;
    w->group = static_cast<int16_t>(group);
    w->restTilt = restTiltOf(record->type);
    makeFulcrum(obj);

    GM_HIT_RECT& first = g->com.rectDef;
    objHitRectSet3D(&first, -2, -2, -16, 2, 2, 16);
    first.onDefend = nullptr;
    first.onAttack = nullptr;
    first.flags |= GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    gmGmkSetContactBox(&g->com.rectTouch, -48, -24, 48, 0, nullptr, false);
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;

    GM_GMK_SEESAW_STAGE& st = gmGmkSeesawStage;
    w->tiltSpeed = 0;
    w->cueCounter = 0;
    // A board joining a live group takes its present tilt; the first one sets the group to its
    // rest tilt. The count goes up only afterwards, or a board would find itself already live.
    if (st.live[group] > 0)
        w->tilt = st.tilt[group];
    else
        st.tilt[group] = w->tilt = w->restTilt;
    obj->angle.z = static_cast<uint16_t>(w->tilt);
    ++st.live[group];
    gsTaskSetRelease(seesawFree, obj->taskHeader);
    obj->stateProc = idle;
    return obj;
}

void gmGmkSeesawBuild() {
    gmGmkFamilyBuild(&gmGmkSeesawFamily, kModelSlot, kTextureSlot);
    gmGmkSeesawStage = GM_GMK_SEESAW_STAGE{};
}
void gmGmkSeesawRelease() { gmGmkFamilyRelease(&gmGmkSeesawFamily); }
