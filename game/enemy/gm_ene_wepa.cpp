// The crab: walking and pacing, the turn at a wall or bound, the strike with
// its box on the claw node.
#include "game/enemy/gm_ene_wepa.h"

#include <utility>

#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_create.h"
#include "game/include/gm_obj_flags.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

namespace {

constexpr FX32 kFrame = GM_ENE_PIXEL;
constexpr FX32 kSpeed = 0x800;
constexpr int32_t kStrikeDistSq = 8464;  // 92 px
constexpr int32_t kCaptureItems = 3;

// The cast holds only while the GM_OBJ_WORK lies at the very start of the crab's block, so nothing
// may be put in front of kind.
GM_ENE_WEPA_WORK* crabOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_ENE_WEPA_WORK*>(obj); }
bool facesLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }

// The capture goes first: gmSnmRelease reaches the model through the object, so the object must
// still be whole when it unhooks.
void crabRelease(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header)))
        gmSnmRelease(&crabOf(obj)->snm);
    gmEneRelease(header);
}

FX32 pauseLength(const GM_ENE_WEPA_WORK* w) {
    // A random value of 47 gives 10 + 47 % 20 = 17 frames.
    return w->fixedPause ? 15 * kFrame : static_cast<FX32>(10 + gmEneRandom() % 20) * kFrame;
}

// Saturates, where a bare cast would wrap: 40000 becomes 32767 and not -25536.
int16_t clamp16(int32_t v) {
    return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

void walkStart(GM_OBJ_WORK* obj) {
    GM_ENE_WEPA_WORK* w = crabOf(obj);
    objChangeMotion(obj, GM_ENE_WEPA_WALK, 1, 0);
    obj->moveFlags &= ~GM_MOVE_ON_GROUND;
    obj->vel.x = facesLeft(obj) ? -kSpeed : kSpeed;
    // Puts the body box back, since a strike leaves rectAtk at the claw.
    objHitRectSet2DActive(&w->kind.com.rectAtk, -11, -24, 11, 0);
    w->pause = pauseLength(w);
    obj->stateProc = gmEneWepaWalk;
}

}  // namespace

GM_OBJ_WORK* gmEneWepaCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_KIND_WORK* k = gmEneKindCreate(GM_ENE_KIND_WEPA, record, x, y, sizeof(GM_ENE_WEPA_WORK));
    if (k == nullptr)
        return nullptr;
    GM_ENE_WEPA_WORK* w = reinterpret_cast<GM_ENE_WEPA_WORK*>(k);
    GM_ENE_COM_WORK& com = k->com;
    GM_OBJ_WORK* obj = &com.obj;
    gsTaskSetRelease(crabRelease, obj->taskHeader);
    objHitRectSet2DActive(&com.rectAtk, -11, -24, 11, 0);
    objHitRectSet2DActive(&com.rectDef, -19, -32, 19, 0);
    objHitRectSet2D(&com.rectTouch, -19, -32, 19, 0);
    obj->pos.z = 0;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->probeBox[0] = -4;
    obj->probeBox[1] = -8;
    obj->probeBox[2] = 4;
    obj->probeBox[3] = -2;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_NO_TERRAIN) | GM_MOVE_GRAVITY;
    // Kept as the record has it: the pause and the facing share flag 0x1.
    w->fixedPause = (gmEneRecordFlags(record) & 0x1) != 0;
    gmSnmInit(&w->snm, obj, kCaptureItems);
    // The first request registers the node, so drawing fills its matrix from now on. Without it
    // the first strike would open with an empty matrix and the walking box.
    gmSnmGetMatrix(&w->snm, GM_ENE_WEPA_CLAW_NODE);
    // Has to follow the fixedPause line, because walkStart draws the first pause from it.
    walkStart(obj);
    return obj;
}

void gmEneWepaWalk(GM_OBJ_WORK* obj) {
    GM_ENE_WEPA_WORK* w = crabOf(obj);
    // With the player on the left the crab patrols between work1 and work2. Otherwise it turns
    // back each time the pause runs out, without a turn state.
    if (!w->playerRight) {
        obj->model->curSpeed = 1.0f;
        const bool past = facesLeft(obj) ? obj->pos.x <= obj->work1 : obj->pos.x >= obj->work2;
        if ((obj->moveFlags & GM_MOVE_WALL_FRONT) || past) {
            obj->vel.x = 0;
            w->pause = 0;
            obj->stateProc = gmEneWepaTurn;
            return;
        }
    } else {
        w->pause -= kFrame;
        if (w->pause <= 0) {
            obj->model->curSpeed = 2.0f;
            obj->dispFlags ^= GM_DISP_MIRROR_X;
            // Read after the flip, so the velocity follows the new facing.
            obj->vel.x = facesLeft(obj) ? -kSpeed : kSpeed;
            w->pause = pauseLength(w);
        }
    }
    const GM_OBJ_WORK* player = gmEnePlayer();
    if (player == nullptr)
        return;
    // A player at exactly the same x changes neither playerRight nor the state.
    if (player->pos.x < obj->pos.x) {
        w->playerRight = 0;
        if (gmEnePlayerDistSq(obj) < kStrikeDistSq) {
            objChangeMotion(obj, GM_ENE_WEPA_STRIKE, 0, 0);
            obj->vel.x = 0;
            gsSoundPlaySe(nullptr, "Wepa");
            // Moves the box in the same frame as the state change, from the matrix of the latest
            // draw.
            gmEneWepaPlaceStrikeBox(obj);
            obj->stateProc = gmEneWepaStrike;
        }
    } else if (player->pos.x > obj->pos.x) {
        w->playerRight = 1;
    }
}

void gmEneWepaTurn(GM_OBJ_WORK* obj) {
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    // Flip before walkStart, which takes the sign of the velocity from this flag.
    obj->dispFlags ^= GM_DISP_MIRROR_X;
    walkStart(obj);
}

int gmEneWepaPlaceStrikeBox(GM_OBJ_WORK* obj) {
    GM_ENE_WEPA_WORK* w = crabOf(obj);
    const float* m = gmSnmGetMatrix(&w->snm, GM_ENE_WEPA_CLAW_NODE);
    // Until the node is drawn once its matrix reads zero: the walking box stays.
    if (m == nullptr || (m[12] == 0.0f && m[13] == 0.0f))
        return 0;
    // Matrix y runs up and object y down, hence the plus for y. With the object at (100, 200) px
    // and the node at (90, -180), ox is -10 and oy is 20, so the box spans x -21 to 1 and y -44 to
    // -20.
    const int32_t ox = zuFloatToInt(static_cast<float>(gmSnmToFx(m[12]) - obj->pos.x) / 4096.0f);
    const int32_t oy = zuFloatToInt(static_cast<float>(gmSnmToFx(m[13]) + obj->pos.y) / 4096.0f);
    int32_t x0 = ox - 11, x1 = ox + 11, y0 = -24 - oy, y1 = -oy;
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    objHitRectSet2DActive(&w->kind.com.rectAtk, clamp16(x0), clamp16(y0), clamp16(x1), clamp16(y1));
    return 1;
}

void gmEneWepaStrike(GM_OBJ_WORK* obj) {
    // Runs before the end test, so the box follows the claw through both strike motions.
    gmEneWepaPlaceStrikeBox(obj);
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    // The first motion's end starts the way back, and the second one's end returns to walking.
    if (objGetMotionId(obj, 0) == GM_ENE_WEPA_STRIKE) {
        objChangeMotion(obj, GM_ENE_WEPA_STRIKE_BACK, 0, 0);
        return;
    }
    walkStart(obj);
}
