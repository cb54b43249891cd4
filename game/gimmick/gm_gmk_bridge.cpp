// The bridge: its block, the sag control and the plank and post draws.
#include "game/gimmick/gm_gmk_bridge.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_solid.h"
#include "game/include/gm_eff_obj.h"
#include "game/include/gm_main_work.h"
#include "game/stage/gm_eff.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"

// A bridge of two or three segments that dips under the player. Each frame sagControl moves work1
// between 0 and 16, remembers the player's x in userFlags and sets the top of the solid block from
// both. drawPlanks reads the same values to place the planks, so what is seen follows what is
// stood on. The posts are a child object with its own model that draws itself twice.
GM_GMK_FAMILY gmGmkBridgeFamily = {"gmGmkBridge", {}, false};

namespace {

constexpr int32_t kModelSlot = 960;
constexpr int32_t kTextureSlot = 961;
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int32_t kPlankModel = 0;
constexpr int32_t kPostModel = 2;
constexpr int32_t kMaxSag = 16;
constexpr int16_t kLeft = -96;
constexpr uint16_t kHeight = 16;
constexpr int32_t kPlanksPerSegment = 5;
static_assert(gmGmkSolidCellsFit(3 * 64, kHeight), "the widest bridge fits the shared cells");

struct PostsWork {
    GM_EFF_OBJ eff;
    GM_OBJ_MODEL model;
};

// The planks' span: the block is 64 px a segment, the planks 65.
FX32 spanOf(int32_t segments) { return segments * 65 * kPx; }

void sagControl(GM_OBJ_WORK* obj) {
    auto* g = reinterpret_cast<GM_GMK_WORK*>(obj);
    GM_OBJ_WORK* p = gmMainWork.player;
    if (p != nullptr && g->com.collBlock.rider == p) {
        if (obj->work1 < kMaxSag)
            ++obj->work1;
        // Not updated once the player is off, so the dip flattens out where the player last stood.
        // The initial 0 does no harm, as an amount of 0 means no sag.
        obj->userFlags = static_cast<uint32_t>(p->pos.x);
    } else if (obj->work1 > 0) {
        --obj->work1;
    }
    const FX32 dx = static_cast<FX32>(obj->userFlags) - obj->pos.x;
    g->com.collBlock.top = static_cast<int16_t>(gmGmkBridgeSagTop(obj->work0, dx, obj->work1));
}

void drawPlanks(GM_OBJ_WORK* obj) {
    auto* g = reinterpret_cast<GM_GMK_WORK*>(obj);
    const GM_OBJ_VEC pos = obj->pos;
    const FX32 dx = static_cast<FX32>(obj->userFlags) - pos.x;
    for (int32_t k = 0; k < obj->work0 * kPlanksPerSegment; ++k) {
        // Planks lie 13 px apart, the first one half a plank in from the left edge: -96 + 6.5 =
        // -89.5 px.
        obj->pos.x = pos.x - 89 * kPx - kPx / 2 + k * 13 * kPx;
        obj->pos.y = pos.y + gmGmkBridgePlankY(obj->work0, k, dx, obj->work1, g->com.collBlock.top);
        objDrawStandard(obj);
    }
    obj->pos = pos;
}

void drawPosts(GM_OBJ_WORK* obj) {
    const GM_OBJ_VEC pos = obj->pos;
    const FX32 sx = obj->scale.x;
    // The left post is the same model mirrored. Scale and position are restored, as the next draw
    // starts from them.
    obj->scale.x = -sx;
    obj->pos.x = pos.x + kLeft * kPx;
    objDrawStandard(obj);
    obj->scale.x = sx;
    obj->pos.x = pos.x + spanOf(obj->work0) + kLeft * kPx;
    objDrawStandard(obj);
    obj->pos = pos;
}

void makePosts(GM_OBJ_WORK* bridge) {
    const GM_OBJ_MODEL* model = gmGmkFamilyModel(&gmGmkBridgeFamily, kPostModel);
    if (model == nullptr)
        return;
    // The bridge works without posts, so a missing model or object just leaves them out.
    GM_OBJ_WORK* posts = gmEffCreateChildObject(sizeof(PostsWork), bridge);
    if (posts == nullptr)
        return;
    objAttachModel(posts, &reinterpret_cast<PostsWork*>(posts)->model, model);
    posts->pos = bridge->pos;
    gmGmkSetUsualFlags(posts, -32 * kPx);
    posts->work0 = bridge->work0;
    posts->drawProc = drawPosts;
}

}  // namespace

// Gives the block's dip in whole pixels: a cosine over the span, amount / 2 px deep at the middle
// and 0 at the ends. With two segments and amount 16 the middle gives 8; 32.5 px to the side r is
// 2048, the angle an eighth of a turn, and 5.66 is cut to 5.
int32_t gmGmkBridgeSagTop(int32_t segments, FX32 sagDx, int32_t amount) {
    if (amount <= 0)
        return 0;
    const int64_t h = spanOf(segments) / 2;
    const int64_t num = static_cast<int64_t>(sagDx) + 96 * kPx - h;
    // r as FX32, to the nearest 1/4096, within -1..1.
    int64_t r = (std::llabs(num) * 4096 + h / 2) / h;
    r = num < 0 ? -r : r;
    // Past either end r stays at a quarter turn, where the cosine is 0; beyond that it would turn
    // negative and lift the block.
    r = r < -4096 ? -4096 : (r > 4096 ? 4096 : r);
    const auto a = static_cast<ANGLE16>(static_cast<uint16_t>(r * 16384 / 4096));
    const int64_t top = static_cast<int64_t>(gsFxCos(a)) * amount / 2;
    return static_cast<int32_t>(top / 4096);
}

// The dip falls off in a straight line from the player to both ends. With two segments, the player
// 65 px from the left end, top 8 and amount 16, plank 3 at 39 px has weight 0.6 and sinks 4.8 px
// below the base of 6.5.
FX32 gmGmkBridgePlankY(int32_t segments, int32_t plank, FX32 sagDx, int32_t amount, int32_t top) {
    FX32 y = 6 * kPx + kPx / 2;
    if (amount <= 0)
        return y;
    const double g = plank * 13.0;
    const double p = (sagDx + 96 * kPx) / 4096.0;
    const double span = segments * 65.0;
    double w = 1.0;
    // Neither divisor can be zero: g is at least 0 and stays below span. A plank exactly at p
    // keeps weight 1.
    if (g < p)
        w = g / p;
    else if (g > p)
        w = (span - g) / (span - p);
    // top already grows with amount, so the drawn dip starts gently: at the middle with amount 8,
    // top is 4 and the plank sinks 2 px.
    y += static_cast<FX32>(top * w * amount / 16.0 * 4096.0);
    return y;
}

GM_OBJ_WORK* gmGmkBridgeCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkBridgeCreate: no record\n");
        return nullptr;
    }
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_BRIDGE_WORK), GM_GMK_PRIORITY,
                                 &gmGmkBridgeFamily, kPlankModel);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    obj->work0 = (record->flags & 0x1) ? 3 : 2;
    gmGmkSetUsualFlags(obj, -32 * kPx);
    obj->userFlags = 0;
    obj->work1 = 0;
    GM_OBJ_COLL_BLOCK& b = g->com.collBlock;
    gmGmkSetBlock(&b, obj, kLeft, 0, static_cast<uint16_t>(obj->work0 * 64), kHeight);
    b.attribute = 1;
    gmGmkUseSolidCells(&b);
    obj->stateProc = sagControl;
    obj->drawProc = drawPlanks;
    makePosts(obj);
    return obj;
}

void gmGmkBridgeBuild() { gmGmkFamilyBuild(&gmGmkBridgeFamily, kModelSlot, kTextureSlot); }
void gmGmkBridgeRelease() { gmGmkFamilyRelease(&gmGmkBridgeFamily); }
