// The turret's beam: the emitter effect on the turret, and the beam object
// that charges, grows toward the turret's target at 15 pixels a frame with
// an end effect and an impact with a hit box, follows the target, and on
// the turret's beam-end bit throws sparkles, ends its impact and thins out;
// drawn as a camera-facing strip with a scrolling texture.
#include <cmath>

#include "game/enemy/gm_boss_final_fx.h"
#include "game/enemy/gm_boss_final_link.h"
#include "game/include/gm_eff_obj.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_res_slot.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/zu/zu_math.h"

namespace {

constexpr FX32 kPx = GM_BOSS_FINAL_PX;
constexpr int32_t kTexListSlot = 856;
constexpr uint32_t kLayer = 9;
// Compared with the frame count after its increment, so the charge ends on the call that brings
// the count to 44. The count is not reset there.
constexpr int32_t kCharge = 44;

// eff has to stay the first member: beamOf and beamRelease reach the whole struct through a cast
// of the object or task work pointer. turret, endFx and impact belong to other tasks and can die
// first, so later frames test them with gmBossFinalIsLive before touching them.
struct Beam {
    GM_EFF_OBJ eff;
    GM_OBJ_WORK* turret;
    GS_SE_PLAYER* se;
    int32_t phase;  // 0 charge, 1 growing, 2 on the target, 3 ending
    // Counts through all phases, since beamDraw also scrolls the texture by it.
    int32_t frames;
    // Full width in pixels: 8 once growth starts, then less by 0.4 a frame in phase 3.
    float width;
    // Fixed point with y downward; beamDraw divides by kPx and flips y.
    GM_BOSS_FINAL_POS start, end;
    GM_OBJ_WORK* endFx;
    GM_OBJ_WORK* impact;
};
Beam* beamOf(GM_OBJ_WORK* obj) { return reinterpret_cast<Beam*>(obj); }

GM_BOSS_FINAL_TURRET_WORK* turretOf(Beam* b) {
    return gmBossFinalIsLive(b->turret) ? reinterpret_cast<GM_BOSS_FINAL_TURRET_WORK*>(b->turret)
                                        : nullptr;
}
// A turret that is gone counts as the end bit, so the beam still thins out and frees itself.
bool beamEnd(Beam* b) {
    const GM_BOSS_FINAL_TURRET_WORK* t = turretOf(b);
    return t == nullptr || (t->com.obj.userFlags & GM_BOSS_FINAL_TURRET_BEAM_END) != 0;
}
GM_BOSS_FINAL_POS target(Beam* b) {
    const GM_BOSS_FINAL_TURRET_WORK* t = turretOf(b);
    if (t == nullptr)
        return b->end;
    // x is an offset from the turret but y is an absolute height. A turret at x 100 with
    // beamTarget (-30, 200) gives the point (70, 200), in pixels.
    return GM_BOSS_FINAL_POS{t->com.obj.pos.x + t->beamTarget.x, t->beamTarget.y, b->start.z};
}

void place(GM_OBJ_WORK* fx, const GM_BOSS_FINAL_POS& p, FX32 dz) {
    if (gmBossFinalIsLive(fx))
        fx->pos = GM_OBJ_VEC{p.x, p.y, p.z + dz};
}

// beamMain calls this on every frame once the end bit is up, so the phase test is what keeps the
// sparkles and the closing effect to a single burst.
void ending(Beam* b) {
    if (b->phase == 3)
        return;
    b->phase = 3;
    for (int i = 0; i < 8; ++i) {
        GM_OBJ_WORK* fx = gmBossFinalEffCreate(14, nullptr, 0);
        if (fx == nullptr)
            continue;
        // The fractions run from 0 to 7/8, so one sparkle sits on the muzzle and none on the far
        // end. On a beam 160 pixels long they stand 20 pixels apart, the last at 140.
        const float f = static_cast<float>(i) / 8.0f;
        fx->pos = GM_OBJ_VEC{
            b->start.x + zuFloatToInt(static_cast<float>(b->end.x - b->start.x) * f),
            b->start.y + zuFloatToInt(static_cast<float>(b->end.y - b->start.y) * f), b->start.z};
    }
    const GM_BOSS_FINAL_TURRET_WORK* t = turretOf(b);
    const bool leftward = t != nullptr && t->beamTarget.x < 0;
    if (gmBossFinalIsLive(b->impact)) {
        objEffectStop(b->impact);
        // Takes over the impact's position, so it has to come before the pointer is cleared below.
        if (GM_OBJ_WORK* fx = gmBossFinalEffCreate(leftward ? 20 : 22, nullptr, 0))
            fx->pos = b->impact->pos;
        b->impact->objFlags |= GM_OBJ_DEAD;
    }
    b->impact = nullptr;
    // The pointer is kept, so beamMain goes on placing the effect at the beam's end while it
    // fades.
    if (gmBossFinalIsLive(b->endFx))
        objEffectStop(b->endFx);
}

// Runs once, when growth reaches the target. If the effect can't be made, the beam carries on
// without an impact or hit box.
void spawnImpact(Beam* b) {
    const GM_BOSS_FINAL_TURRET_WORK* t = turretOf(b);
    const bool leftward = t == nullptr || t->beamTarget.x <= 0;
    GM_OBJ_WORK* fx = gmBossFinalEffCreate(leftward ? 19 : 21, nullptr, 0);
    if (fx == nullptr)
        return;
    fx->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    const uint16_t atk[2] = {0, 0x6};
    const uint16_t immune[2] = {0xFFFB, 0xFFFB};
    gmEffInitHitRectPair(fx, atk, immune);
    GM_HIT_RECT* r = &reinterpret_cast<GM_EFF_OBJ*>(fx)->rectAtk;
    objHitRectSet3DActive(r, -8, -8, -16, 8, 8, 16);
    // Shifts the box 14 pixels back toward the turret's side. For a leftward beam it then spans 6
    // to 22 pixels to the right of the impact point.
    r->offset = GM_OBJ_VEC{(leftward ? 14 : -14) * kPx, 0, 0};
    fx->viewMargin = 16;
    b->impact = fx;
    place(fx, b->end, 64 * kPx);
}

// Each frame refreshes the muzzle point, checks for the end, runs the phase, and only then places
// the two effects, so they sit on this frame's end point. Without a live turret the last muzzle
// point stays.
void beamMain(GM_OBJ_WORK* obj) {
    Beam* b = beamOf(obj);
    ++b->frames;
    if (const GM_BOSS_FINAL_TURRET_WORK* t = turretOf(b))
        b->start = GM_BOSS_FINAL_POS{t->muzzleB.x, t->muzzleB.y, 96 * kPx};
    // Tested before the switch, so the thinning starts in the same frame as the ending.
    if (beamEnd(b))
        ending(b);
    switch (b->phase) {
        case 0:
            // Keeps the beam at zero length on the moving muzzle, so growth starts from wherever
            // the muzzle is when the charge ends.
            b->end = b->start;
            if (b->frames >= kCharge) {
                b->phase = 1;
                b->width = 8.0f;
                if ((b->endFx = gmBossFinalEffCreate(17, nullptr, 0)) != nullptr) {
                    const FX32 s = 64 * kPx;
                    b->endFx->scale = GM_OBJ_VEC{s, s, s};
                }
            }
            break;
        case 1: {
            const GM_BOSS_FINAL_POS t = target(b);
            const double dx = static_cast<double>(t.x - b->end.x),
                         dy = static_cast<double>(t.y - b->end.y);
            const double len = std::hypot(dx, dy);
            const double step = 15.0 * kPx;
            // Landing on the target within the last 15 pixels prevents overshoot and also covers a
            // length of zero, which the division below could not take.
            if (len <= step) {
                b->end = t;
            } else {
                // Splits the step along the direction: 300 pixels across and 400 down make a
                // length of 500, so the end moves 9 across and 12 down.
                b->end.x += zuDoubleToInt(dx / len * step);
                b->end.y += zuDoubleToInt(dy / len * step);
            }
            // Arrival is judged by height alone, with y growing downward. A target level with or
            // above the end point therefore counts as reached on the first growth frame.
            if (b->end.y >= t.y) {
                spawnImpact(b);
                b->phase = 2;
            }
            break;
        }
        // No step limit here: the end jumps with the target.
        case 2: b->end = target(b); break;
        default:
            // From 8 pixels this takes about 20 frames, and the object is marked dead only when
            // nothing is left to draw.
            b->width -= 0.4f;
            if (b->width <= 0.0f) {
                b->width = 0.0f;
                obj->objFlags |= GM_OBJ_DEAD;
            }
            break;
    }
    place(b->endFx, b->end, 0);
    place(b->impact, b->end, 64 * kPx);
}

void beamDraw(GM_OBJ_WORK* obj) {
    Beam* b = beamOf(obj);
    if (b->phase == 0 || b->width <= 0.0f)
        return;
    GM_RES_SLOT* slot = objResSlotAt(kTexListSlot);
    const auto* texList = slot != nullptr ? static_cast<const ZUS_TEXLIST*>(slot->data) : nullptr;
    // World units: pixels with y up.
    const float sx = static_cast<float>(b->start.x) / kPx,
                sy = -static_cast<float>(b->start.y) / kPx;
    const float ex = static_cast<float>(b->end.x) / kPx, ey = -static_cast<float>(b->end.y) / kPx;
    const float z = static_cast<float>(b->start.z) / kPx;
    // The beam's direction turned by 90 degrees, later scaled to half the width. A beam running
    // straight down with width 8 gives (4, 0), so its edges lie 4 pixels to each side.
    float nx = -(ey - sy), ny = ex - sx;
    const float len = std::sqrt(nx * nx + ny * ny);
    // Start and end can coincide, and the division below needs a length.
    if (len <= 0.0f)
        return;
    nx = nx / len * b->width * 0.5f;
    ny = ny / len * b->width * 0.5f;
    const float u = static_cast<float>(b->frames) / 60.0f;
    struct Vertex {
        float x, y, z;
        uint32_t colour;  // RGBA
        float u, v;
    };
    // One block holds both quads, four vertices each. If it can't be had, the beam is skipped for
    // this frame.
    auto* v = static_cast<Vertex*>(kyDrawAlloc(8 * sizeof(Vertex)));
    if (v == nullptr)
        return;
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    const float mx = (sx + ex) * 0.5f, my = (sy + ey) * 0.5f;
    // Two quads, start to middle and middle to end, as one strip each.
    const float pts[3][2] = {{sx, sy}, {mx, my}, {ex, ey}};
    for (int q = 0; q < 2; ++q) {
        Vertex* w = &v[q * 4];
        // The second quad starts where the first one stops, so the texture has no seam. At frame
        // 90 they cover 1.5 to 2.0 and 2.0 to 2.5: one repeat over the beam, whatever its length.
        const float u0 = u + 0.5f * static_cast<float>(q), u1 = u0 + 0.5f;
        w[0] = {pts[q][0] - nx, pts[q][1] - ny, z, kWhite, u0, 0.0f};
        w[1] = {pts[q][0] + nx, pts[q][1] + ny, z, kWhite, u0, 1.0f};
        w[2] = {pts[q + 1][0] - nx, pts[q + 1][1] - ny, z, kWhite, u1, 0.0f};
        w[3] = {pts[q + 1][0] + nx, pts[q + 1][1] + ny, z, kWhite, u1, 1.0f};
    }
    // Has to be matched by the pop below, so no early return may be put in between.
    objPushMatrixMul(kLayer, nullptr);
    for (int q = 0; q < 2; ++q) {
        KY_DRAW_PRIM prim = {};
        prim.vertices = &v[q * 4];
        prim.vertexType = 4;
        prim.kind = 1;
        prim.vertexCount = 4;
        prim.texList = texList;
        // Without a texture list the strip is still pushed, with index -1.
        prim.texIndex = texList != nullptr ? 0 : -1;
        prim.blend = 1;
        prim.depth = z;
        prim.sourceFactor = 770;
        prim.destFactor = 772;
        prim.blendEquation = 32774;
        prim.drawNow = 1;
        kyDrawPushPrim(kLayer, &prim);
    }
    objPushMatrixPop(kLayer);
}

// Silences the beam however its task ends. The player is stopped and released before objRelease,
// because b is that task's own work memory.
void beamRelease(GS_TASK_HEADER* header) {
    auto* b = static_cast<Beam*>(gsTaskGetWork(header));
    if (b->se != nullptr) {
        gsSoundStopSe(b->se, 0);
        gsSoundReleaseSe(b->se);
        b->se = nullptr;
    }
    objRelease(header);
}

// Copies the turret's position and aim each frame, and stops the effect on the end bit or when the
// turret is gone. The object itself dies only when its motion has ended.
void emitterMain(GM_OBJ_WORK* fx) {
    GM_OBJ_WORK* t = fx->parent;
    if (!gmBossFinalIsLive(t) || (t->userFlags & GM_BOSS_FINAL_TURRET_BEAM_END)) {
        objEffectStop(fx);
    } else {
        const auto* tw = reinterpret_cast<const GM_BOSS_FINAL_TURRET_WORK*>(t);
        fx->pos = t->pos;
        fx->angle.z = tw->aimAngle;
    }
    if (fx->dispFlags & GM_DISP_MOTION_END)
        fx->objFlags |= GM_OBJ_DEAD;
}

}  // namespace

// Makes two independent objects, so either can fail without the other. The turret must be live:
// its muzzle is read here without a test.
void gmBossFinalBeamStart(GM_OBJ_WORK* turret) {
    if (GM_OBJ_WORK* fx = gmBossFinalEffCreate(18, turret, 0)) {
        // emitterMain sets the position itself, so the built-in following is switched off.
        fx->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
        gmEffSetOffsetRaw(fx, 16.0f, 0.0f, 32.0f);
        gmEffAddRotation(fx, static_cast<uint16_t>(-0x4000), 0, 0);
        fx->dispFlags &= ~GM_DISP_NO_ROTATION;
        fx->stateProc = emitterMain;
        // Run once by hand so the effect already has the turret's position and aim before its
        // first own update.
        emitterMain(fx);
    }
    GM_OBJ_WORK* obj = gmEffCreateChildObject(sizeof(Beam), turret);
    if (obj == nullptr)
        return;
    Beam* b = beamOf(obj);
    obj->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    obj->dispFlags &= ~GM_DISP_HIDDEN;
    b->turret = turret;
    const auto* t = reinterpret_cast<const GM_BOSS_FINAL_TURRET_WORK*>(turret);
    b->start = GM_BOSS_FINAL_POS{t->muzzleB.x, t->muzzleB.y, 96 * kPx};
    b->end = b->start;
    b->se = gsSoundAllocSe();
    // With no free player the beam runs silently; beamRelease allows for the null.
    if (b->se != nullptr)
        gsSoundPlaySe(b->se, "FinalBoss20");
    obj->stateProc = beamMain;
    obj->drawProc = beamDraw;
    gsTaskSetRelease(beamRelease, obj->taskHeader);
}
