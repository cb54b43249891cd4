// The end-of-act capsule: the button opens once when something stands on it;
// the body and the cap piece follow its opened flag.
#include "game/gimmick/gm_gmk_capsule.h"

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_animal.h"
#include "game/gimmick/gm_gmk_scroll_area.h"
#include "game/include/gm_eff_obj.h"
#include "game/include/gm_main_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

// Builds a capsule from three objects and runs its opening. gmGmkCapsuleCreate makes the button,
// spawns the body and adds the cap. gmGmkCapsuleMain watches the button's solid block for a rider
// and calls open once, which sets the opened bit in the button's userFlags. The body and the cap
// read that bit through their parent link, react once and then clear their own state routine. The
// button goes on counting in work1 until the act is marked as cleared.
GM_GMK_FAMILY gmGmkCapsuleFamily = {"gmGmkCapsule", {}, false};

// The x offsets run from -28 to 29 in steps of 3; the first ten animals go right, the other ten
// left. The waits are the 20 multiples of 12 from 60 to 288, each used once, so no two animals
// share a wait.
const GM_GMK_CAPSULE_ANIMAL gmGmkCapsuleAnimals[GM_GMK_CAPSULE_ANIMALS] = {
    {-28, -20, -96, 0, 1, 168}, {-25, -20, -64, 0, 1, 84},  {-22, -20, -32, 0, 1, 228},
    {-19, -20, 0, 0, 1, 144},   {-16, -20, -32, 0, 1, 252}, {-13, -20, -64, 0, 1, 96},
    {-10, -20, -96, 0, 1, 180}, {-7, -20, -64, 0, 1, 276},  {-4, -20, -32, 0, 1, 132},
    {-1, -20, 0, 0, 1, 240},    {2, -20, -32, 0, 0, 60},    {5, -20, -64, 0, 0, 288},
    {8, -20, -96, 0, 0, 120},   {11, -20, -64, 0, 0, 204},  {14, -20, -32, 0, 0, 72},
    {17, -20, 0, 0, 0, 264},    {20, -20, -32, 0, 0, 192},  {23, -20, -64, 0, 0, 156},
    {26, -20, -96, 0, 0, 216},  {29, -20, -64, 0, 0, 108},
};

namespace {

constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int32_t kModelSlot = 942;
constexpr int32_t kTextureSlot = 943;
constexpr int32_t kMotionSlot = 944;
constexpr int32_t kBodyModel = 0;
constexpr int32_t kCapModel = 1;
constexpr int32_t kButtonModel = 2;
constexpr int32_t kClearAt = 420;

// The cap piece: an effect-class child object with its model record.
struct CapWork {
    // Must stay first, since the object pointer of the cap is cast to CapWork.
    GM_EFF_OBJ eff;
    GM_OBJ_MODEL model;
};

GM_GMK_CAPSULE_WORK* capsule(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_CAPSULE_WORK*>(obj);
}

bool opened(const GM_OBJ_WORK* button) {
    return button != nullptr && (button->userFlags & GM_GMK_CAPSULE_OPENED);
}

void setBlock(GM_ENE_COM_WORK* c, int16_t left, int16_t top, uint16_t width, uint16_t height) {
    c->collBlock.owner = &c->obj;
    c->collBlock.left = left;
    c->collBlock.top = top;
    c->collBlock.width = width;
    c->collBlock.height = height;
}

void forget(GM_OBJ_WORK*& link) {
    if (link != nullptr && (link->objFlags & GM_OBJ_DEAD))
        link = nullptr;
}

// Cuts the links to dead pieces on each move, so that a stale one is not followed later.
void buttonMove(GM_OBJ_WORK* obj) {
    gmEneMoveDefault(obj);
    forget(capsule(obj)->body);
    forget(capsule(obj)->cap);
}

void open(GM_OBJ_WORK* obj) {
    gmMainWork.flags &= ~GM_MAIN_TIMER_ON;
    gmMainWork.flags |= GM_MAIN_GOAL_PASSED;
    if (GM_OBJ_WORK* burst = gmEffCreate(26, obj))
        gmEffSetOffsetRaw(burst, 0.0f, 24.0f, 40.0f);
    gmGmkCapsuleFreeAnimals(obj);
    // Starts the clear counter. gmGmkCapsuleMain raises it to 2 in this same frame, so it reaches
    // 420 after 418 more frames, well past the longest animal wait of 288.
    obj->work1 = 1;
    const bool wide = gmGmkScrollWide();
    // The area is centred on the button: -96 with a width of 192, or -72 with 144. The casts pass
    // the negative offsets as bytes, so -96 goes in as 160.
    gmEvtSpawnByType(332, obj->pos.x, obj->pos.y, 7, static_cast<uint8_t>(wide ? -96 : -72),
                     static_cast<uint8_t>(-104), wide ? 192 : 144, 112, 0);
    gmPadVibPulse();
    gsSoundPlaySe(nullptr, "Capsule");
    if (gmMainWork.player != nullptr)
        gmPlyAutoWalkTo(gmMainWork.player, obj->pos.x, obj->pos.y);
    obj->userFlags |= GM_GMK_CAPSULE_OPENED;
}

}  // namespace

void gmGmkCapsuleMain(GM_OBJ_WORK* obj) {
    // The rider of the solid block decides, not the contact box, which has no hit routine. Only
    // the drawing sinks by 6 px; the block stays where it is.
    if (capsule(obj)->gmk.com.collBlock.rider != nullptr) {
        obj->drawOffset.y = 6 * kPx;
        if (!opened(obj))
            open(obj);
    } else {
        obj->drawOffset.y = 0;
    }
    // Testing for equality sets the flag once, though the counter runs on.
    if (obj->work1 != 0 && ++obj->work1 == kClearAt)
        gmMainWork.flags |= GM_MAIN_ACT_CLEARED;
}

void gmGmkCapsuleBodyMain(GM_OBJ_WORK* obj) {
    // A missing parent counts as closed, so a body without a button stays shut.
    if (!opened(obj->parent))
        return;
    gmGmkChangeMotion(obj, 1, false);
    obj->stateProc = nullptr;
}

void gmGmkCapsuleCapMain(GM_OBJ_WORK* obj) {
    if (!opened(obj->parent))
        return;
    // The cap flies off at 6 px a frame to the right and 4 px up. GM_MOVE_NO_TERRAIN stays set, so
    // the ground does not stop its fall.
    obj->vel.x = 0x6000;
    obj->vel.y = -0x4000;
    obj->moveFlags &= ~GM_MOVE_NO_POST;
    obj->moveFlags |= GM_MOVE_GRAVITY;
    // It falls out of view, where the range check removes it.
    obj->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    obj->stateProc = nullptr;
    for (int32_t kind : {24, 25})
        if (GM_OBJ_WORK* fx = gmEffCreate(kind, obj))
            gmEffSetOffsetRaw(fx, 0.0f, 46.0f, 40.0f);
}

void gmGmkCapsuleFreeAnimals(GM_OBJ_WORK* button) {
    for (const GM_GMK_CAPSULE_ANIMAL& a : gmGmkCapsuleAnimals)
        gmGmkFreedAnimalCreate(button, a.x * kPx, a.y * kPx, a.z * kPx, a.choice, a.direction,
                               a.wait);
}

GM_OBJ_WORK* gmGmkCapsuleCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_CAPSULE_WORK), GM_GMK_PRIORITY,
                                 &gmGmkCapsuleFamily, kButtonModel);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_CAPSULE_WORK* w = capsule(obj);
    gmGmkSetUsualFlags(obj, -96 * kPx);
    obj->userFlags = 0;
    obj->work1 = 0;
    // This block spans 76 to 36 px above the origin and the body's block 60 to 0, so the button
    // stands 16 px clear of the body.
    setBlock(&g->com, -16, -76, 32, 40);
    gmGmkSetContactBox(&g->com.rectTouch, -4, -80, 4, -72, nullptr, false);
    obj->moveProc = buttonMove;
    obj->stateProc = gmGmkCapsuleMain;

    w->body = gmEvtSpawnByType(331, x, y, record->flags, record->param[0], record->param[1],
                               record->param[2], record->param[3], 0);
    if (w->body != nullptr) {
        // gmGmkCapsuleBodyMain finds the button through this link.
        w->body->parent = obj;
        w->body->viewMargin = obj->viewMargin;
    }
    const GM_OBJ_MODEL* capModel = gmGmkFamilyModel(&gmGmkCapsuleFamily, kCapModel);
    // The cap may be missing: without its model or object the capsule still opens.
    GM_OBJ_WORK* cap = capModel != nullptr ? gmEffCreateChildObject(sizeof(CapWork), obj) : nullptr;
    if (cap != nullptr) {
        objAttachModel(cap, &reinterpret_cast<CapWork*>(cap)->model, capModel);
        cap->pos.z = -32 * kPx;
        cap->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
        cap->dispFlags |= GM_DISP_NO_FACING;
        cap->stateProc = gmGmkCapsuleCapMain;
        w->cap = cap;
    }
    return obj;
}

GM_OBJ_WORK* gmGmkCapsuleBodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_WORK), GM_GMK_PRIORITY,
                                 &gmGmkCapsuleFamily, kBodyModel);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    gmGmkSetUsualFlags(obj, -32 * kPx);
    gmGmkLoadMotion(obj, kMotionSlot);
    setBlock(&g->com, -32, -60, 64, 60);
    obj->stateProc = gmGmkCapsuleBodyMain;
    return obj;
}

void gmGmkCapsuleBuild() { gmGmkFamilyBuild(&gmGmkCapsuleFamily, kModelSlot, kTextureSlot); }
void gmGmkCapsuleRelease() { gmGmkFamilyRelease(&gmGmkCapsuleFamily); }
