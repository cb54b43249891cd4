// Dash panels and signs: static models; the panel boosts on contact.
#include "game/gimmick/gm_gmk_dash_p.h"

#include <cstdio>

#include "game/player/gm_player.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_object.h"

// Places panels and signs from one range of four record types each, with the type choosing the
// direction they face. Creation first checks the type, because the offset from the first type is
// used as a table index or an angle. A panel then works through its contact box: the hit callback
// reads the type again from the owner's record and passes the direction on to the player's boost.
// Signs have no hit boxes and only stand there.
GM_GMK_FAMILY gmGmkDashPFamily = {"gmGmkDashP", {}, false};
GM_GMK_FAMILY gmGmkDSignFamily = {"gmGmkDSign", {}, false};

namespace {

constexpr int32_t kPanelModelSlot = 908;
constexpr int32_t kPanelTextureSlot = 909;
constexpr int32_t kPanelMotionSlot = 910;
constexpr int32_t kPanelMatMotionSlot = 911;
constexpr int32_t kSignModelSlot = 1027;
constexpr int32_t kSignTextureSlot = 1028;

// Angles y and z of types 107-110.
struct PanelAngles {
    uint16_t y, z;
};
// Indexed by type - 107, so type 109 takes entry 2, with y 0 and z 0xC000. A full turn is 0x10000,
// which makes 0x8000 a half turn.
constexpr PanelAngles kPanelAngles[4] = {{0, 0}, {0x8000, 0}, {0, 0xC000}, {0x8000, 0x4000}};

// A missing record is reported as type -1 and declined like a wrong one. Callers may read the
// record freely once this returns true.
bool inRange(GM_MAP_EVENT_REC* record, uint16_t first, uint16_t last, const char* who) {
    if (record != nullptr && record->type >= first && record->type <= last)
        return true;
    std::fprintf(stderr, "%s: type %d is not one of %d-%d\n", who,
                 record != nullptr ? record->type : -1, first, last);
    gmGmkDecline(record);
    return false;
}

void panelContact(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr)
        return;
    if (!(player->moveFlags & GM_MOVE_ON_GROUND)) {
        // Counts as new once the player lands on the panel.
        gmGmkRearm(self);
        return;
    }
    const GM_MAP_EVENT_REC* r = reinterpret_cast<GM_ENE_COM_WORK*>(self->owner)->mapRec;
    // The direction is 0 to 3 for types 107 to 110. An owner without a record counts as direction
    // 0.
    gmPlyDashPanelBoost(r != nullptr ? r->type - 107 : 0, player);
    gsSoundPlaySe(nullptr, "DashPanel");
}

}  // namespace

GM_OBJ_WORK* gmGmkDashPCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (!inRange(record, 107, 110, "gmGmkDashPCreate"))
        return nullptr;
    GM_GMK_WORK* w =
        gmGmkCreate(record, x, y, sizeof(GM_GMK_WORK), GM_GMK_PRIORITY, &gmGmkDashPFamily, 0);
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->com.obj;
    gmGmkLoadMotion(obj, kPanelMotionSlot);
    gmGmkChangeMotion(obj, 0, true);
    gmGmkLoadMatMotion(obj, kPanelMatMotionSlot);
    w->model.matMotion = 0;
    w->model.matFrame = 0.0f;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_LOOP;
    obj->pos.z = -32 * GM_GMK_PIXEL;
    gmGmkSetContactBox(&w->com.rectTouch, -8, -8, 8, 8, panelContact, true);
    // The index stays within the four entries because inRange has already refused other types.
    const PanelAngles& a = kPanelAngles[record->type - 107];
    obj->angle.y = a.y;
    obj->angle.z = a.z;
    return obj;
}

GM_OBJ_WORK* gmGmkDSignCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (!inRange(record, 287, 290, "gmGmkDSignCreate"))
        return nullptr;
    GM_GMK_WORK* w =
        gmGmkCreate(record, x, y, sizeof(GM_GMK_WORK), GM_GMK_PRIORITY, &gmGmkDSignFamily, 0);
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->com.obj;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    gmGmkSetUsualFlags(obj, -224 * GM_GMK_PIXEL);
    // A quarter turn per type: 287 gives 0, 288 gives 0x4000 and 290 gives 0xC000.
    obj->angle.z = static_cast<uint16_t>((record->type - 287) * 0x4000);
    return obj;
}

void gmGmkDashPBuild() { gmGmkFamilyBuild(&gmGmkDashPFamily, kPanelModelSlot, kPanelTextureSlot); }
void gmGmkDashPRelease() { gmGmkFamilyRelease(&gmGmkDashPFamily); }
void gmGmkDSignBuild() { gmGmkFamilyBuild(&gmGmkDSignFamily, kSignModelSlot, kSignTextureSlot); }
void gmGmkDSignRelease() { gmGmkFamilyRelease(&gmGmkDSignFamily); }
