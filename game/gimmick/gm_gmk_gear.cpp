// The gear family's shared part: the archive and the four model sets, the
// creator's common steps, the gear cue with its two volume rules, the link
// rule, the release, the zone light, and the turning gear.
#include "game/gimmick/gm_gmk_gear.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_txb.h"
#include "library/zu/zu_math.h"

// Builds, creates, turns and sounds the gears. gmGmkGearBuild must run first: it fills
// gmGmkGearData and the four model sets, and gmGmkGearCreate declines gears while that data is not
// marked built. The creator does the steps common to the gears, installs the link, release and
// sound routines, then hands over to the set-up for the record's type. A turning gear's state
// routine then advances an accumulator each time it runs, derives the stepped body angle from it,
// selects the matching collision cells and shifts the rider. Live gears hold raw pointers into the
// archive, so its data must outlast them.
GM_GMK_GEAR_DATA gmGmkGearData = {};
GM_GMK_FAMILY gmGmkGearFamilyA = {"gmGmkGear (turning)", {}, false};
GM_GMK_FAMILY gmGmkGearFamilyB = {"gmGmkGear (rolling)", {}, false};
GM_GMK_FAMILY gmGmkGearFamilyC = {"gmGmkGear (wheel)", {}, false};
GM_GMK_FAMILY gmGmkGearFamilyD = {"gmGmkGear (back layers)", {}, false};

namespace {

constexpr int32_t kArchiveSlot = 968;
constexpr int32_t kModelSlotA = 969;
constexpr int32_t kTextureSlot = 970;
constexpr int32_t kModelSlotB = 971;
constexpr int32_t kModelSlotD = 972;
// From here to kWheelTextures the numbers index members inside the archive, not resource slots.
// kDiscCells is also the upper bound of the tooth tables, which sit at the even members below it.
constexpr int32_t kDiscCells = 16;
constexpr int32_t kDiscAngles = 17;
constexpr int32_t kWheelTextures = 18;
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr uint32_t kBlockFlags = 0x18000020;
constexpr int32_t kStageDimLight = 14;
constexpr uint32_t kDrawFlagClear = 0x1;
constexpr uint32_t kDrawFlagSet = 0x2;

// The camera of the object pass, or null.
const OBJ_CAMERA_WORK* currentCamera() {
    if (objCameraTable == nullptr)
        return nullptr;
    // The index is checked before it is used on the slot table. The slot itself may still be
    // empty, so callers must test the result.
    const int32_t c = gmObjSys.camIndex;
    if (c < 0 || c >= OBJ_CAMERA_SLOTS)
        return nullptr;
    return objCameraTable->slots[c];
}

// The squared distance from the object to the current camera, pixels; a
// large value without a camera (no sound).
float cameraDistance2(const GM_OBJ_WORK* obj) {
    const OBJ_CAMERA_WORK* cam = currentCamera();
    if (cam == nullptr)
        return 1.0e12f;
    const float dx = static_cast<float>(obj->pos.x) / 4096.0f - cam->pos.x;
    // The camera's y has the opposite sign to the object's, so adding it gives the difference. An
    // object at y = 100 px with the camera at -80 is 20 px away vertically.
    const float dy = static_cast<float>(obj->pos.y) / 4096.0f + cam->pos.y;
    return dx * dx + dy * dy;
}

// Either flag counts, so an object already asked to die is treated like a dead one before its work
// goes away.
bool dying(const GM_OBJ_WORK* obj) { return (obj->objFlags & (GM_OBJ_DEAD | GM_OBJ_KILL)) != 0; }

void setControl(GS_SE_PLAYER* se, const char* name, float value) {
    if (se != nullptr && se->player != nullptr)
        se->player->SetControlByName(name, value, nullptr);
}

// Stops the record's cue as a fresh player would be stopped.
void freshStop(GS_SE_PLAYER* se) {
    // The fade and volume fields are reset before the stop, so nothing from an earlier use of the
    // record carries over. The creator calls this on a newly allocated record too, just before
    // playing the cue.
    se->fadeMode = 0;
    se->fadeFrames = 0;
    se->fadeCount = 0;
    se->fadeFactor = 0.0f;
    se->volume = 1.0f;
    gsSoundStopSe(se, 0);
}

void setBlock(GM_OBJ_WORK* obj) {
    // The box is centred on the object: 176 px wide and high, starting at -88. The cell table is
    // not set here; gmGmkGearSetCells supplies it for a turning gear.
    GM_OBJ_COLL_BLOCK& b = gmGmkGearWork(obj)->gmk.com.collBlock;
    b.owner = obj;
    b.width = GM_GMK_GEAR_BLOCK_PX;
    b.height = GM_GMK_GEAR_BLOCK_PX;
    b.left = -GM_GMK_GEAR_BLOCK_PX / 2;
    b.top = -GM_GMK_GEAR_BLOCK_PX / 2;
    b.flags |= kBlockFlags;
}

void drawFlags(GM_OBJ_MODEL* m) {
    m->drawFlagsA = (m->drawFlagsA & ~kDrawFlagClear) | kDrawFlagSet;
}

// The turning gear's set-up.
void turningSetup(GM_OBJ_WORK* obj, const GM_MAP_EVENT_REC* record) {
    GM_GMK_GEAR_WORK* w = gmGmkGearWork(obj);
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    // The parameters are signed bytes clamped to 0-3, so 0xFF reads as -1 and becomes 0. The first
    // picks a speed of 32, 64, 96 or 128 angle units a frame, the second a phase in steps of 2048;
    // record flag bit 0 reverses the turn.
    int32_t k = static_cast<int8_t>(record->param[0]);
    int32_t j = static_cast<int8_t>(record->param[1]);
    k = k < 0 ? 0 : (k > 3 ? 3 : k);
    j = j < 0 ? 0 : (j > 3 ? 3 : j);
    float t = static_cast<float>(32 + 32 * k);
    if (record->flags & 0x1)
        t = -t;
    w->turnSpeed = t;
    // The starting phase comes from the global frame counter, not from the moment of creation, so
    // a gear made again later does not restart from its first angle. With t = -64, n is 1024; at
    // frame 1500 the remainder 476 gives -30464, and j = 1 brings u to -28416.
    const auto n = static_cast<uint32_t>(65536.0f / std::fabs(t));
    const auto f = static_cast<uint32_t>(gmMainWork.frameCount);
    float u = t * static_cast<float>(f % n) + static_cast<float>(j * 2048);
    // The phase offset can push u past a full turn: at t = 128 the largest sum is 128 x 511 + 6144
    // = 71552, which wraps to 6016.
    if (std::fabs(u) >= 65536.0f)
        u += u > 0.0f ? -65536.0f : 65536.0f;
    w->turnAcc = u;
    obj->angle.z = gmGmkGearBodyAngle(u, t);
    w->prevBodyAngle = obj->angle.z;
    w->toothStep = 0;
    gmGmkGearSetCells(obj);
    gmGmkGearSetTurn(obj);
}

// The archive's members, checked before anything is kept.
bool keepArchive() {
    GM_RES_SLOT* slot = objResSlotAt(kArchiveSlot);
    void* archive = slot != nullptr ? slot->data : nullptr;
    if (archive == nullptr) {
        std::fprintf(stderr, "gmGmkGearBuild: GMK_GEAR is not loaded; the gears are not made\n");
        return false;
    }
    // A slot without a recorded size skips this step, because there is no block length to check
    // against.
    if (slot->size != 0 && kyArcRelocateInBlock(archive, slot->size, "GMK_GEAR") < 0)
        return false;
    const int32_t count = gmStageArchiveCount(archive);
    if (count < GM_GMK_GEAR_MEMBERS) {
        std::fprintf(stderr,
                     "gmGmkGearBuild: GMK_GEAR has %d members, not %d; the gears are not made\n",
                     count, GM_GMK_GEAR_MEMBERS);
        return false;
    }
    // Members are gathered in a local copy, and the shared data is written only after the checks
    // pass, so a refused archive leaves no half-filled table behind.
    GM_GMK_GEAR_DATA d = {};
    for (int32_t i = 0; i < GM_GMK_GEAR_MEMBERS; ++i) {
        KY_ARC_ENTRY* entry = nullptr;
        d.member[i] = static_cast<uint8_t*>(kyArcGetByIndex(archive, i, &entry));
        d.size[i] = entry != nullptr ? entry->size : 0;
        size_t need = 0;
        // Only the tables that are indexed by cell have a required size. The block is 22 x 22 =
        // 484 cells, so a cell table needs 3872 bytes and the angle table 484. The other members
        // may be absent without refusing the archive.
        if (i == kDiscAngles)
            need = GM_GMK_GEAR_ANGLE_BYTES;
        else if (i == kDiscCells || (i < kDiscCells && (i % 2) == 0))
            need = GM_GMK_GEAR_CELL_BYTES;
        if (need != 0 && (d.member[i] == nullptr || d.size[i] < need)) {
            std::fprintf(stderr,
                         "gmGmkGearBuild: GMK_GEAR member %d holds %u bytes, not %zu; the gears "
                         "are not made\n",
                         i, d.size[i], need);
            return false;
        }
    }
    // The wheel's bundle is prepared here, where its size is known.
    if (d.member[kWheelTextures] != nullptr &&
        kyTxbRelocateInBlock(d.member[kWheelTextures], d.size[kWheelTextures]) < 0)
        d.member[kWheelTextures] = nullptr;
    d.built = true;
    gmGmkGearData = d;
    return true;
}

}  // namespace

// ---- the cue ----

void gmGmkGearVolume(GM_OBJ_WORK* obj) {
    GM_GMK_GEAR_WORK* w = gmGmkGearWork(obj);
    if (dying(obj) || w->se == nullptr)
        return;
    // Only the volume follows the camera. The turning gear's "Speed" was set once at creation,
    // because its turning speed does not change here.
    w->se->volume = gmGmkGearTurningVolume(cameraDistance2(obj));
}

void gmGmkGearSound(GM_OBJ_WORK* obj) {
    GM_GMK_GEAR_WORK* w = gmGmkGearWork(obj);
    if (dying(obj) || w->se == nullptr)
        return;
    // A rolling gear is heard by its own turn plus an eighth of its tilt. Any other type takes the
    // turn of the gear it is linked to, so a wheel without one gets 0 and therefore "Speed" 0.
    int32_t a = 0;
    if (gmGmkGearType(obj) == GM_GMK_GEAR_ROLLING) {
        a = std::abs(static_cast<int32_t>(w->turnStep)) + std::abs(w->tilt >> 3);
    } else if (w->gear != nullptr) {
        a = std::abs(static_cast<int32_t>(gmGmkGearWork(w->gear)->turnStep));
    }
    setControl(w->se, "Speed", gmGmkGearSpeedControl(a));
    w->se->volume = gmGmkGearRollingVolume(cameraDistance2(obj));
}

// The sound record is given back when the object's release starts; the
// task's own release stays the map objects' (the player's gear ride knows a
// gear by it).
int gmGmkGearFree(GM_OBJ_WORK* obj) {
    GM_GMK_GEAR_WORK* w = gmGmkGearWork(obj);
    if (w->se != nullptr) {
        freshStop(w->se);
        gsSoundReleaseSe(w->se);
        // The null makes a second call do nothing, and keeps the volume and sound routines from
        // writing to a record that has been given back.
        w->se = nullptr;
    }
    return 0;
}

// ---- shared helpers ----

uint8_t gmGmkGearFinished(const GM_GMK_GEAR_WORK* w) {
    // The mark lives in the map record, not in the object's work, so it outlasts the object and
    // the creator can read it on the next spawn. Without a record the gear counts as unfinished.
    const GM_MAP_EVENT_REC* r = w->gmk.com.mapRec;
    return r != nullptr ? reinterpret_cast<const uint8_t*>(r)[11] : 0;
}

void gmGmkGearSetFinished(GM_GMK_GEAR_WORK* w) {
    if (GM_MAP_EVENT_REC* r = w->gmk.com.mapRec)
        reinterpret_cast<uint8_t*>(r)[11] = 1;
}

uint16_t gmGmkGearType(GM_OBJ_WORK* obj) {
    const GM_ENE_COM_WORK* c = gmEneComOf(obj);
    // The category is tested because type numbers are only compared here as gimmick types. Objects
    // of other categories yield 0, which is none of the gear types.
    return c != nullptr && c->mapRec != nullptr && obj->category == GM_ENE_CLASS_GIMMICK
               ? c->mapRec->type
               : 0;
}

uint16_t gmGmkGearFlags(const GM_GMK_GEAR_WORK* w) {
    return w->gmk.com.mapRec != nullptr ? w->gmk.com.mapRec->flags : 0;
}

uint8_t gmGmkGearParam(const GM_GMK_GEAR_WORK* w, int i) {
    // The index is not checked, so callers must keep i within the record's parameter array.
    return w->gmk.com.mapRec != nullptr ? w->gmk.com.mapRec->param[i] : 0;
}

GM_GMK_GEAR_WORK* gmGmkGearRolling(GM_OBJ_WORK* obj) {
    return gmGmkGearType(obj) == GM_GMK_GEAR_ROLLING ? gmGmkGearWork(obj) : nullptr;
}

// ---- rules ----

float gmGmkGearTurningVolume(float d2) {
    if (d2 <= 10000.0f)
        return 1.0f;
    // The clamp holds the volume at 1 until the squared distance passes 70000. It then falls
    // linearly in that square: 115000 gives 0.5, and 160000 (400 px) and beyond give 0.
    const float v = (160000.0f - d2) / 90000.0f;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

float gmGmkGearRollingVolume(float d2) {
    if (d2 <= 90000.0f)
        return 1.0f;
    // Same shape with a longer reach: full up to 270000, 0.5 at 315000, and silent from 360000,
    // which is 600 px.
    const float v = (360000.0f - d2) / 90000.0f;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

float gmGmkGearSpeedControl(int32_t a) {
    // Turns below 4 units count as standing still. Above that the result is quantised to 1/4096: a
    // = 434 gives 430 x 4096 / 860 = 2048, so 0.5, and a = 864 or more gives 1.
    if (a < 4)
        return 0.0f;
    const int32_t steps = ((a - 4) * 4096) / 860;
    return steps >= 4096 ? 1.0f : static_cast<float>(steps) / 4096.0f;
}

uint16_t gmGmkGearBodyAngle(float u, float t) {
    // Adding 1023 before masking rounds up instead of down. With u = 1500 a positive speed gives
    // 1024 and a negative one 2048. The mask also rounds negative values downward, and the 16-bit
    // cast wraps them, so -1024 becomes 64512.
    const auto s = static_cast<int32_t>(u) + (t > 0.0f ? 0 : 1023);
    return static_cast<uint16_t>(s & ~1023);
}

// ---- the family ----

void gmGmkGearForgetLinks(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = gmGmkGearWork(gear);
    GM_ENE_COM_WORK& c = w->gmk.com;
    // Installed as the move routine, this drops pointers to objects on their way out before they
    // can dangle. The attached object is let go only once it is dead; the three gear links are
    // also dropped when a kill is merely pending.
    if (c.attachObj != nullptr && (c.attachObj->objFlags & GM_OBJ_DEAD))
        c.attachObj = nullptr;
    for (GM_OBJ_WORK** link : {&w->stopMark, &w->wheel, &w->gear})
        if (*link != nullptr && dying(*link))
            *link = nullptr;
}

void gmGmkGearSetTurn(GM_OBJ_WORK* gear) { gear->stateProc = gmGmkGearTurn; }

void gmGmkGearSetCells(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = gmGmkGearWork(gear);
    // Tooth tables sit at the even members, so step 3 uses member 6. The block keeps a pointer
    // into the archive, not a copy.
    w->gmk.com.collBlock.cells = gmGmkGearData.member[(w->toothStep & 7) * 2];
}

void gmGmkGearTurn(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = gmGmkGearWork(gear);
    w->turnAcc += w->turnSpeed;
    // A value of exactly one full turn may stay, since the body angle's 16-bit cast turns it into
    // 0 anyway.
    if (w->turnAcc < -65536.0f)
        w->turnAcc += 65536.0f;
    else if (w->turnAcc > 65536.0f)
        w->turnAcc -= 65536.0f;
    // The old angle must be saved before the new one is written, because their difference is what
    // moves the rider.
    w->prevBodyAngle = gear->angle.z;
    gear->angle.z = gmGmkGearBodyAngle(w->turnAcc, w->turnSpeed);
    // There are 64 body steps in a turn, but the tooth pattern repeats every eight of them. Angle
    // 9216 is step 9, which uses table 1.
    w->toothStep = (gear->angle.z >> 10) & 7;
    gmGmkGearSetCells(gear);
    GM_OBJ_WORK* p = w->gmk.com.collBlock.rider;
    // The body moves in jumps of 1024, so at speed 32 the rider is shifted once in 32 frames and
    // left alone in between. Riders of a category other than 1 are not carried.
    if (gear->angle.z == w->prevBodyAngle || p == nullptr || p->category != 1)
        return;
    // The 16-bit subtraction survives the wrap: going from 64512 to 0 gives 1024, and a backward
    // step gives the matching large angle.
    const auto delta = static_cast<uint16_t>(gear->angle.z - w->prevBodyAngle);
    const float ex = static_cast<float>(p->pos.x - gear->pos.x) / 4096.0f;
    const float ey = static_cast<float>(p->pos.y - gear->pos.y) / 4096.0f;
    const float s = zuSin(delta);
    const float c = zuCos(delta);
    // The rider's offset from the gear's centre is rotated by the step. For a rider at (0, -88) px
    // and a step of 1024 (5.625 degrees) this gives about (8.6, -87.6), a shift of 8.6 px in x and
    // 0.4 px in y.
    const float nx = ex * c - ey * s;
    const float ny = ex * s + ey * c;
    const auto dx = static_cast<FX32>((nx - ex) * 4096.0f);
    const auto dy = static_cast<FX32>((ny - ey) * 4096.0f);
    // The previous position is taken before the shift, and the same shift is stored as the frame's
    // movement, so the three fields agree.
    p->prevPos = p->pos;
    p->pos.x += dx;
    p->pos.y += dy;
    p->frameMove = GM_OBJ_VEC{dx, dy, 0};
}

GM_OBJ_WORK* gmGmkGearCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkGearCreate: no record\n");
        return nullptr;
    }
    const uint16_t type = record->type;
    const bool finished = reinterpret_cast<const uint8_t*>(record)[11] != 0;
    if (type == GM_GMK_GEAR_ROLLING && finished) {
        // A finished gear stands at its stop mark; here a hidden placeholder.
        GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_GEAR_WORK),
                                     GM_GMK_PRIORITY_CARRIER, nullptr, 0);
        if (g == nullptr)
            return nullptr;
        GM_OBJ_WORK* obj = &g->com.obj;
        obj->dispFlags |= GM_DISP_HIDDEN;
        obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
        obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
        return obj;
    }
    GM_GMK_FAMILY* family = nullptr;
    if (type == GM_GMK_GEAR_TURNING)
        family = &gmGmkGearFamilyA;
    else if (type == GM_GMK_GEAR_ROLLING)
        family = &gmGmkGearFamilyB;
    else if (type == GM_GMK_GEAR_WHEEL)
        family = &gmGmkGearFamilyC;
    if (family == nullptr) {
        std::fprintf(stderr, "gmGmkGearCreate: type %u is no gear\n", type);
        gmGmkDecline(record);
        return nullptr;
    }
    // Model 1 of the back layers is tested because rolling gears and wheels copy records 0 and 1
    // below without a null check; a set that has record 1 also has record 0.
    if (!gmGmkGearData.built ||
        (type != GM_GMK_GEAR_TURNING && gmGmkFamilyModel(&gmGmkGearFamilyD, 1) == nullptr)) {
        gmGmkDecline(record);
        return nullptr;
    }
    // Turning and rolling gears run ahead of the player, so a shift given to a rider is in place
    // when the player's own step comes. The wheel takes the later priority.
    const uint16_t priority = type == GM_GMK_GEAR_WHEEL ? GM_GMK_PRIORITY : GM_GMK_PRIORITY_CARRIER;
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_GEAR_WORK), priority, family, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_GEAR_WORK* w = gmGmkGearWork(obj);
    obj->moveProc = gmGmkGearForgetLinks;
    obj->releaseProc = gmGmkGearFree;
    // No free sound record is not a failure: the gear is still made, and the later uses of the
    // pointer test for null.
    w->se = gsSoundAllocSe();
    if (w->se != nullptr) {
        freshStop(w->se);
        gsSoundPlaySe(w->se, "Gear");
    }
    obj->pos.z = -32 * kPx;
    if (type == GM_GMK_GEAR_TURNING) {
        obj->lastProc = gmGmkGearVolume;
        const int32_t k = static_cast<int8_t>(record->param[0]);
        // Uses the same clamp as the turning speed, so parameters 0 to 3 give 0.2, 0.4, 0.6 and
        // 0.8.
        setControl(w->se, "Speed", 0.2f + 0.2f * static_cast<float>(k < 0 ? 0 : (k > 3 ? 3 : k)));
    } else {
        objCopyModelParams(gmGmkFamilyModel(&gmGmkGearFamilyD, 0), &w->second);
        objCopyModelParams(gmGmkFamilyModel(&gmGmkGearFamilyD, 1), &w->third);
        obj->lastProc = gmGmkGearSound;
    }
    setBlock(obj);
    obj->moveFlags &= ~GM_MOVE_GRAVITY;
    obj->dispFlags |= GM_DISP_NO_FACING;
    g->com.eneFlag |= GM_ENE_NEVER_CRUSHES;
    drawFlags(&g->model);
    if (type != GM_GMK_GEAR_TURNING) {
        // The flags go on after the layers were copied, since the copy fills these model records.
        // The second layer gets them only in the stage with the dimmer light.
        drawFlags(&w->third);
        if (gsGameStatus.stageId == kStageDimLight)
            drawFlags(&w->second);
    }
    // The type's set-up comes last because it builds on the common state, such as the collision
    // block whose cells the turning gear fills in.
    if (type == GM_GMK_GEAR_TURNING)
        turningSetup(obj, record);
    else if (type == GM_GMK_GEAR_ROLLING)
        gmGmkGearRollSetup(obj, extra);
    else
        gmGmkGearWheelSetup(obj);
    return obj;
}

void gmGmkGearBuild() {
    // Cleared first, so that a refused archive leaves the built mark false and the creator
    // declines gears.
    gmGmkGearData = GM_GMK_GEAR_DATA{};
    if (!keepArchive())
        return;
    gmGmkFamilyBuild(&gmGmkGearFamilyA, kModelSlotA, kTextureSlot);
    gmGmkFamilyBuild(&gmGmkGearFamilyB, kModelSlotB, kTextureSlot);
    GM_GMK_FAMILY& c = gmGmkGearFamilyC;
    // The wheel shares the rolling gear's models but adds the archive's own texture bundle, which
    // gmGmkFamilyBuild has no argument for, so its holder is filled by hand. The count is set only
    // when records came back, keeping an unbuilt set empty.
    c.set = GM_MODEL_SET{};
    c.named = false;
    const GM_RES_SLOT* models = objResSlotAt(kModelSlotB);
    const GM_RES_SLOT* textures = objResSlotAt(kTextureSlot);
    void* modelArchive = models != nullptr ? models->data : nullptr;
    c.set.records =
        gmStageQueueModelBuild(modelArchive, textures != nullptr ? textures->data : nullptr, 0, 0,
                               gmGmkGearData.member[kWheelTextures]);
    if (c.set.records != nullptr)
        c.set.count = gmStageArchiveCount(modelArchive);
    gmGmkFamilyBuild(&gmGmkGearFamilyD, kModelSlotD, kTextureSlot);
}

void gmGmkGearRelease() {
    for (GM_GMK_FAMILY* f :
         {&gmGmkGearFamilyA, &gmGmkGearFamilyB, &gmGmkGearFamilyC, &gmGmkGearFamilyD})
        gmGmkFamilyRelease(f);
    // Clearing the data drops the member pointers without freeing them, since the memory belongs
    // to the resource slot, and makes later creations decline.
    gmGmkGearData = GM_GMK_GEAR_DATA{};
}

void gmGmkGearSetLight() {
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float d[3] = {-0.35f, 2.25f, -0.9f};
    // The direction is scaled to unit length; (-0.35, 2.25, -0.9) has length about 2.45 and
    // becomes roughly (-0.14, 0.92, -0.37).
    const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (float& v : d)
        v /= n;
    objSetLight(0, kWhite, gsGameStatus.stageId == kStageDimLight ? 0.9f : 1.0f, d);
}
