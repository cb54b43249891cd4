// datakit: the common gimmick archives and the signs; the sample act's
// gimmick records.
#include "tools/datakit/dk_gimmick.h"

#include <array>
#include <cmath>
#include <vector>

#include "library/zu/zu_material.h"
#include "library/zu/zu_motion.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_texture.h"

namespace {

// What a family's archives hold.
struct Family {
    const char* stem;
    int models;
    int motions;
    int matMotions;
    uint8_t r, g, b;                    // the colour of its image
    const char* textureStem = nullptr;  // a texture archive shared with other families
};
constexpr Family kFamilies[] = {
    {"GMK_SPRING", 3, 4, 0, 0xE0, 0x30, 0x30},
    {"GMK_DASH_P", 1, 1, 1, 0xF0, 0xC0, 0x20},
    {"GMK_P_MARKER", 1, 2, 1, 0x30, 0x60, 0xE0},
    {"GMK_ITEM", 3, 0, 0, 0xC0, 0xC0, 0xC0},
    {"GMK_GOAL_PNL", 1, 0, 0, 0x40, 0xC0, 0x40},
    {"GMK_SS_RING", 1, 0, 0, 0xF0, 0xE0, 0x30},
    // The special stages' blocks (coloured meshes tagged 1-4 or 65-68 and
    // one untagged), items, arrows and the ring gate (closed, open, the
    // digits 0-9, the ring icon).
    {"GMK_SS_SQUARE", 1, 0, 1, 0xFF, 0xFF, 0xFF},
    {"GMK_SS_OBLONG", 1, 0, 1, 0xFF, 0xFF, 0xFF},
    {"GMK_SS_CIRCLE", 1, 0, 0, 0xC0, 0x60, 0xE0},
    {"GMK_SS_ENDURANCE", 1, 0, 1, 0xFF, 0xFF, 0xFF},
    {"GMK_SS_GOAL", 1, 0, 0, 0xF0, 0xF0, 0xF0},
    {"GMK_SS_EMERALD", 7, 7, 0, 0x20, 0xE0, 0x60},
    {"GMK_SS_1UP", 1, 0, 0, 0xE0, 0x30, 0x30},
    {"GMK_SS_TIME", 3, 0, 0, 0x30, 0xC0, 0xF0},
    {"GMK_SS_RINGGATE", 13, 0, 1, 0xE0, 0xB0, 0x30},
    {"GMK_SS_ARROW", 1, 0, 1, 0xF0, 0x50, 0x50},
    {"GMK_NEEDLE", 3, 0, 0, 0x90, 0x90, 0xA0},
    {"GMK_ANIMAL", 5, 15, 0, 0xF0, 0xA0, 0x60},
    {"GMK_DSIGN", 1, 0, 0, 0x60, 0x40, 0x20},
    {"GMK_CAPSULE", 3, 2, 0, 0xB0, 0xB0, 0xD0},
    // The third and fourth zones' switches, switch walls, spears and rocks.
    {"GMK_SWITCH3", 2, 0, 1, 0xD0, 0x30, 0x30},
    {"GMK_SWITCH4", 2, 0, 0, 0x30, 0x30, 0xD0},
    {"GMK_SW_WALL3", 3, 0, 1, 0x80, 0x70, 0x60},
    {"GMK_SW_WALL4", 3, 0, 0, 0x70, 0x70, 0x80},
    {"GMK_SPEAR", 3, 0, 0, 0xB0, 0xB0, 0xB8},
    {"GMK_ROCK", 2, 2, 0, 0x80, 0x60, 0x40},
    // The third zone's water chutes, mine cart, rail ends and torch.
    {"GMK_WATER_SLIDER", 13, 3, 13, 0x40, 0x90, 0xE0},
    {"GMK_TRUCK", 2, 5, 0, 0x90, 0x60, 0x30},
    {"GMK_RAILEND", 2, 0, 0, 0xA0, 0x20, 0x20},
    {"GMK_TORCH", 1, 0, 0, 0xE0, 0x80, 0x20},
    // The second zone's cards, card panels and road, stoppers and slots.
    {"GMK_TP_TURN", 12, 0, 12, 0xE0, 0xE0, 0xF0},
    {"GMK_TP_TURN_8", 0, 0, 6, 0xE0, 0xE0, 0xF0},
    {"GMK_TRUMPSTAGE", 0, 3, 3, 0xF0, 0xF0, 0xF0},
    {"GMK_TRUMPSTAGE_S", 1, 0, 0, 0x20, 0x20, 0x20, "GMK_TRUMPSTAGE"},
    {"GMK_TRUMPSTAGE_H", 1, 0, 0, 0xD0, 0x20, 0x20, "GMK_TRUMPSTAGE"},
    {"GMK_TRUMPSTAGE_D", 1, 0, 0, 0xD0, 0x20, 0x20, "GMK_TRUMPSTAGE"},
    {"GMK_TRUMPSTAGE_C", 1, 0, 0, 0x20, 0x20, 0x20, "GMK_TRUMPSTAGE"},
    {"GMK_TRUMPSTAGE_S5", 1, 0, 0, 0x20, 0x20, 0x20, "GMK_TRUMPSTAGE"},
    {"GMK_TRUMPSTAGE_H7", 1, 0, 0, 0xD0, 0x20, 0x20, "GMK_TRUMPSTAGE"},
    {"GMK_TRUMPSTAGE_D10", 1, 0, 0, 0xD0, 0x20, 0x20, "GMK_TRUMPSTAGE"},
    {"GMK_TRUMPSTAGE_C9", 1, 0, 0, 0x20, 0x20, 0x20, "GMK_TRUMPSTAGE"},
    {"GMK_TRUMPROAD", 1, 10, 0, 0xF0, 0x80, 0xC0},
    {"GMK_STOPPER", 2, 0, 2, 0xA0, 0xA0, 0x30},
    {"GMK_SLOT", 4, 0, 1, 0xC0, 0x40, 0xC0},
    // Platforms by zone (the second zone's with node and material motions,
    // the third's one material motion of zero length, the final zone's),
    // breakable walls, objects and ground.
    {"GMK_LAND_1", 4, 0, 0, 0x90, 0x70, 0x40},
    {"GMK_LAND_2", 4, 4, 4, 0xD0, 0x50, 0xA0},
    {"GMK_LAND_3", 4, 0, 1, 0x50, 0x80, 0x90},
    {"GMK_LAND_4", 4, 0, 0, 0x80, 0x80, 0x70},
    {"GMK_LAND_F", 4, 0, 4, 0x60, 0x60, 0xA0},
    {"GMK_B_WALL1", 10, 0, 0, 0xA0, 0x80, 0x50},
    {"GMK_B_WALL2", 10, 0, 0, 0xB0, 0x60, 0xB0},
    {"GMK_B_WALL3", 10, 0, 0, 0x70, 0x70, 0x70},
    {"GMK_B_WALL4", 10, 0, 0, 0x90, 0x90, 0x80},
    {"GMK_B_OBJ_1", 4, 0, 0, 0xC0, 0x90, 0x50},
    {"GMK_B_OBJ_2", 4, 0, 0, 0xC0, 0x50, 0xC0},
    {"GMK_B_OBJ_3", 4, 0, 0, 0x60, 0x90, 0x90},
    {"GMK_B_LAND1", 4, 2, 0, 0x70, 0x50, 0x30},
    // The arena shutters: the second zone's plain wall, the final zone's
    // with two further parts, the last lit by material motion 1.
    {"GMK_SHUTTER", 1, 0, 0, 0x60, 0x60, 0x70},
    {"GMK_SHUTTER_F", 3, 0, 2, 0x50, 0x40, 0x70},
    // The fourth zone's up bumper.
    {"GMK_UP_BMPR", 1, 0, 0, 0xE0, 0x80, 0x20},
    // The steam pipes' pieces: the fourth zone's and the final zone's.
    {"GMK_STEAMPIPE", 14, 0, 0, 0x90, 0x90, 0x90},
    {"GMK_STEAMPIPE_F", 10, 0, 0, 0x70, 0x80, 0x90},
    // The moving walls: the water zone's (wall, two caps) and the fourth
    // zone's machine (wall and four parts, its motion, the last part's
    // material motion).
    {"GMK_PRESSWALL", 3, 0, 0, 0x70, 0x60, 0x50},
    {"GMK_PRESSWALL4", 5, 1, 1, 0x60, 0x60, 0x70},
    // The piston pillars: heads up and down, pillars up and down, the rod;
    // the heads' material motions.
    {"GMK_P_PILLAR", 5, 0, 2, 0x80, 0x80, 0x50},
    // The steam vents: periodic and continuous vents by direction, the base
    // pieces, the dial.
    {"GMK_P_STEAM", 13, 0, 0, 0xA0, 0xA0, 0xB0},
    // The piston: its head and the rod (8 px long at scale 1.0).
    {"GMK_PISTON", 2, 0, 0, 0x90, 0x70, 0x60},
    // The second zone's pinball pieces: flippers (flipper, kicker, their
    // bases), bumpers (the blocks' bars, corners and small bars with their
    // faces, the round bumper), the cannon (barrel, base), the bobbin and
    // the catapult.
    {"GMK_FLIPPER", 4, 0, 2, 0xE0, 0xE0, 0x40},
    {"GMK_BUMPER", 7, 2, 6, 0xF0, 0x40, 0x90},
    {"GMK_CANNON", 2, 0, 0, 0x50, 0x50, 0x60},
    {"GMK_BOBBIN", 1, 2, 1, 0x40, 0xE0, 0xE0},
    {"GMK_SP_CTPLT", 1, 3, 2, 0xE0, 0x60, 0x20},
    // The rides: the seesaw's board and fulcrum, the bridge's plank and
    // post (record 1 unused), the ropes by length (one motion: a whole
    // swing), the pulley's handle, wheel and line pieces (motions 0-5).
    {"GMK_SEESAW", 2, 0, 0, 0xC0, 0x90, 0x40},
    {"GMK_BRIDGE", 3, 0, 0, 0xA0, 0x70, 0x40},
    {"GMK_T_ROPE", 3, 1, 0, 0xB0, 0x90, 0x60},
    {"GMK_PULLEY", 6, 6, 0, 0x90, 0x90, 0xA0},
    // The fuse chain: dynamite by exit side, ignition and fuse pieces by
    // entry and exit, the rock wall and its rubble; the burning animations,
    // one member per piece kind (each piece loads its own member).
    {"GMK_DYNAMITE", 27, 0, 20, 0xC0, 0x40, 0x30},
    // The floating tank: the gate, the tank, the burst shell (its fade).
    {"GMK_D_TANK", 3, 0, 1, 0x50, 0x80, 0xA0},
    {"GMK_CANDLE", 1, 0, 0, 0xE0, 0xD0, 0xA0},
    // The arena pillars: heads and segments of the wall, ceiling and floor
    // pillars; the final zone's segments glow by material motions 0-3.
    {"GMK_B3_PILLAR", 8, 0, 0, 0x80, 0x70, 0x60},
    {"GMK_B3_PILLAR_F", 8, 0, 4, 0x60, 0x60, 0x90},
    // The gears: the turning gear, the rolling gear and wheel, their two
    // back layers (all on the turning gear's textures); the belt's drum,
    // end cap, upper and lower strand pieces.
    {"GMK_GEAR", 1, 0, 0, 0xB0, 0x90, 0x50},
    {"GMK_GEAR2", 1, 0, 0, 0xB0, 0x90, 0x50, "GMK_GEAR"},
    {"GMK_GEAR2_OPT", 2, 0, 0, 0xB0, 0x90, 0x50, "GMK_GEAR"},
    {"GMK_BELT_CONV", 4, 0, 0, 0x50, 0x50, 0x50},
};

// Model units are 3.2 pixels (a 64-pixel map cell spans 20 units).
constexpr float kUnitsPerPixel = 1.0f / 3.2f;

// One quad of a model: its place and half size in pixels (y up from the
// object's position) and its material's tag.
struct Quad {
    float x, y, halfW, halfH;
    uint32_t tag;
};

void putFloats(DkBytes& out, size_t at, std::initializer_list<float> values) {
    for (float v : values) {
        dkPut32(out, at, dkFloatBits(v));
        at += 4;
    }
}

// A model of quads, one mesh and one material (tagged) each, all with the
// family's one texture.
// The diffuse colour of a tag: the item box's contents each their own.
std::array<float, 4> diffuseOf(uint32_t tag) {
    switch (tag) {
        case 1: return {0.3f, 0.5f, 1.0f, 1.0f};   // shield: blue
        case 2: return {0.3f, 1.0f, 0.3f, 1.0f};   // speed-up: green
        case 3: return {1.0f, 1.0f, 0.2f, 1.0f};   // invincibility: yellow
        case 4: return {1.0f, 0.6f, 0.1f, 1.0f};   // rings: orange
        case 5: return {1.0f, 0.2f, 0.2f, 1.0f};   // extra life: red
        case 64: return {0.4f, 0.4f, 0.4f, 1.0f};  // the frame
        case 65: return {1.0f, 0.3f, 0.8f, 1.0f};  // the oblong's four colours
        case 66: return {0.3f, 0.9f, 0.9f, 1.0f};
        case 67: return {0.7f, 0.4f, 1.0f, 1.0f};
        case 68: return {0.9f, 0.9f, 0.9f, 1.0f};
        default: return {1.0f, 1.0f, 1.0f, 1.0f};
    }
}

DkModel quadsModel(const std::vector<Quad>& quads) {
    DkModel m;
    m.radius = 0.0f;
    m.logics.push_back(DkLogic{});
    DkSubobject s;
    for (size_t i = 0; i < quads.size(); ++i) {
        const Quad& q = quads[i];
        DkColor colour;
        colour.diffuse = diffuseOf(q.tag);
        m.colors.push_back(colour);
        DkMaterial mat;
        mat.color = static_cast<int>(i);
        mat.mapKinds = 0x1;
        mat.maps.push_back(DkTexMap{});
        mat.userValue = q.tag;
        m.materials.push_back(mat);
        DkVertexList v;
        v.format = 0x10003;
        v.stride = 32;
        const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        // Later quads lie a little in front of earlier ones.
        const float z = 0.1f * static_cast<float>(i);
        for (int c = 0; c < 4; ++c) {
            const float x = (q.x + corners[c][0] * q.halfW) * kUnitsPerPixel;
            const float y = (q.y + corners[c][1] * q.halfH) * kUnitsPerPixel;
            putFloats(
                v.data, 32 * static_cast<size_t>(c),
                {x, y, z, 0.0f, 0.0f, 1.0f, (corners[c][0] + 1) / 2, (1 - corners[c][1]) / 2});
        }
        m.vertexLists.push_back(v);
        DkPrimList p;
        p.strips = {4};
        p.indices = {0, 1, 2, 3};
        m.primLists.push_back(p);
        const int n = static_cast<int>(i);
        s.meshes.push_back(DkMesh{0, 0, n, n, n});
        const float reach = (std::abs(q.x) + q.halfW + std::abs(q.y) + q.halfH) * kUnitsPerPixel;
        if (reach > m.radius)
            m.radius = reach;
    }
    DkNode root;
    root.palette = 0;
    root.boundRadius = m.radius;
    m.nodes.push_back(root);
    m.subobjects.push_back(s);
    return m;
}

// The special stages' models: blocks centred on their place, an untagged
// frame behind the coloured faces; none for other families.
std::vector<Quad> specialStageQuads(const std::string& stem, int n) {
    if (stem == "GMK_SS_SQUARE" || stem == "GMK_SS_ENDURANCE" || stem == "GMK_SS_OBLONG") {
        const bool oblong = stem == "GMK_SS_OBLONG";
        const float halfW = oblong ? 24.0f : 12.0f;
        std::vector<Quad> quads = {{0, 0, halfW, 12, 0}};
        for (uint32_t c = 1; c <= 4; ++c)
            quads.push_back({0, 0, halfW - 4, 8, oblong ? 64 + c : c});
        return quads;
    }
    if (stem == "GMK_SS_CIRCLE" || stem == "GMK_SS_GOAL")
        return {{0, 0, 12, 12, 0}};
    if (stem == "GMK_SS_EMERALD" || stem == "GMK_SS_1UP")
        return {{0, 0, 6, 6, 0}};
    if (stem == "GMK_SS_TIME")
        return {{0, 0, static_cast<float>(4 + n), 4, 0}};
    if (stem == "GMK_SS_ARROW")
        return {{0, 0, 8, 4, 0}};
    if (stem == "GMK_SS_RINGGATE") {
        // 0 the closed bar, 1 the open one, 2-11 the digits, 12 the icon.
        if (n == 0)
            return {{0, 0, 48, 12, 0}};
        if (n == 1)
            return {{0, 0, 48, 3, 0}};
        return n == 12 ? std::vector<Quad>{{0, 0, 5, 5, 0}}
                       : std::vector<Quad>{{0, 0, 3, static_cast<float>(3 + (n - 2) % 4), 0}};
    }
    return {};
}

// The models of a family, draw record n first to last.
std::vector<Quad> quadsOf(const std::string& stem, int n) {
    if (stem == "GMK_ITEM") {
        // 0 the intact box with its frame and the five icons, 1 the broken
        // box, 2 the content icon alone.
        std::vector<Quad> icons;
        for (uint32_t content = 1; content <= 5; ++content)
            icons.push_back({0, 24, 9, 9, content});
        if (n == 0) {
            std::vector<Quad> box = {{0, 16, 20, 16, 0}, {0, 30, 20, 2, 64}};
            box.insert(box.end(), icons.begin(), icons.end());
            return box;
        }
        if (n == 1)
            return {{0, 6, 20, 6, 0}};
        return icons;
    }
    if (std::vector<Quad> ss = specialStageQuads(stem, n); !ss.empty())
        return ss;
    if (stem == "GMK_SPRING")
        return {{0, 8, 10, 8, 0}};
    if (stem == "GMK_DASH_P")
        return {{0, 0, 16, 4, 0}};
    if (stem == "GMK_P_MARKER")
        return {{0, 32, 3, 32, 0}, {0, 64, 8, 8, 0}};
    if (stem == "GMK_SWITCH3" || stem == "GMK_SWITCH4")
        return n == 0 ? std::vector<Quad>{{0, 4, 16, 4, 0}} : std::vector<Quad>{{0, 2, 14, 2, 0}};
    if (stem == "GMK_SW_WALL3" || stem == "GMK_SW_WALL4") {
        // 0 a 32-px segment centred on its place; 1 and 2 the light and glow
        // of a lit wall, or the cog and lever of a gate.
        if (n == 0)
            return {{0, 0, 16, 16, 0}};
        return n == 1 ? std::vector<Quad>{{0, 0, 8, 8, 0}} : std::vector<Quad>{{0, 0, 3, 10, 0}};
    }
    if (stem == "GMK_WATER_SLIDER") {
        // 1-3 the chute pieces (32, 64 and 128 px down a 64-px run), 7-9
        // the water over them; for the water decorations 0 a pool, 4-6
        // falls of 32, 64 and 128 px standing on their place and 10-12 the
        // foam at their feet.
        const float drop[4] = {16, 16, 32, 64};
        if (n == 0)
            return {{0, 6, 32, 6, 0}};
        if (n >= 4 && n <= 6) {
            const float half = 16.0f * static_cast<float>(1 << (n - 4));
            return {{0, half, 10, half, 0}};
        }
        if (n >= 10)
            return {{0, 4, 14 + 4 * static_cast<float>(n - 10), 4, 0}};
        const int piece = n % 6;
        if (piece >= 1 && piece <= 3)
            return {{-32, -drop[piece], 40, drop[piece], 0}};
        return {{0, 0, 4, 4, 0}};
    }
    if (stem == "GMK_TRUCK")
        return n == 0 ? std::vector<Quad>{{0, 20, 32, 14, 0}} : std::vector<Quad>{{0, 0, 6, 6, 0}};
    if (stem == "GMK_RAILEND")
        return n == 0 ? std::vector<Quad>{{6, 16, 26, 16, 0}}
                      : std::vector<Quad>{{-4, 24, 4, 8, 0}};
    if (stem == "GMK_TORCH")
        return {{0, 8, 2, 8, 0}};
    if (stem == "GMK_SPEAR") {
        // 0 the head pointing up from its place, 1 the shaft (5 px at scale
        // 1.0), 2 the base.
        if (n == 0)
            return {{0, 8, 4, 8, 0}};
        return n == 1 ? std::vector<Quad>{{0, -2.5f, 2, 2.5f, 0}}
                      : std::vector<Quad>{{0, 0, 8, 3, 0}};
    }
    if (stem.rfind("GMK_LAND_", 0) == 0) {
        // 0 and 1 the small and wide platforms, 2 the large one, 3 a piece.
        const float halfW[4] = {24, 40, 32, 8};
        const float y[4] = {5, 5, -1, 0};
        const float halfH[4] = {12, 12, 32, 8};
        return {{0, y[n & 3], halfW[n & 3], halfH[n & 3], 0}};
    }
    if (stem == "GMK_NEEDLE") {
        // 0 and 1 a tall and a short spike, 2 the base strip.
        if (n == 2)
            return {{0, 2, 12, 2, 0}};
        return n == 0 ? std::vector<Quad>{{0, 12, 3, 12, 0}} : std::vector<Quad>{{0, 8, 2, 8, 0}};
    }
    if (stem.rfind("GMK_B_WALL", 0) == 0) {
        // 0-6 the walls and blocks, 7-9 the debris.
        if (n >= 7)
            return {{0, 0, static_cast<float>(3 + n - 7), 4, 0}};
        return {{0, 32, 16, 32, 0}};
    }
    if (stem.rfind("GMK_B_OBJ_", 0) == 0)
        return n == 0 ? std::vector<Quad>{{0, 11.5f, 18, 11.5f, 0}}
                      : std::vector<Quad>{{0, 0, static_cast<float>(3 + n), 4, 0}};
    if (stem == "GMK_B_LAND1") {
        // The ledge 68-128 px right of its place (odd records mirrored),
        // intact and breaking.
        return {{n % 2 == 0 ? 98.0f : -98.0f, -16, 30, 16, 0}};
    }
    if (stem == "GMK_SHUTTER" || stem == "GMK_SHUTTER_F") {
        // A 64-px square wall on its place; the final zone's parts a frame
        // and a glowing strip.
        if (n == 0)
            return {{0, 0, 32, 32, 0}};
        return n == 1 ? std::vector<Quad>{{0, 0, 32, 4, 0}} : std::vector<Quad>{{0, 0, 4, 30, 0}};
    }
    if (stem == "GMK_STEAMPIPE" || stem == "GMK_STEAMPIPE_F")
        return {{0, 0, 32, 16, 0}};  // a 64-px length of pipe across its place
    if (stem == "GMK_PRESSWALL" || stem == "GMK_PRESSWALL4") {
        // 0 a 192-px block of wall left of its place, drawn every 192 px
        // down; the caps and parts narrower strips on its face.
        if (n == 0)
            return {{-96, -96, 96, 96, 0}};
        return {{-8, -96, 8, 96, 0}};
    }
    if (stem == "GMK_P_PILLAR") {
        // 2 and 3 a 96 x 272 px pillar below (up) or above (down) its place;
        // the heads and the rod small pieces on it.
        if (n == 2 || n == 3)
            return {{0, n == 2 ? -136.0f : 136.0f, 48, 136, 0}};
        return n == 4 ? std::vector<Quad>{{0, 0, 6, 2, 0}} : std::vector<Quad>{{0, 0, 40, 8, 0}};
    }
    if (stem == "GMK_PISTON")
        return n == 0 ? std::vector<Quad>{{0, -16, 28, 16, 0}} : std::vector<Quad>{{0, 0, 4, 4, 0}};
    if (stem == "GMK_P_STEAM")
        return n == 12 ? std::vector<Quad>{{0, 0, 8, 8, 0}} : std::vector<Quad>{{0, 0, 16, 16, 0}};
    if (stem == "GMK_UP_BMPR")
        return {{4, 4, 4, 4, 0}};
    if (stem == "GMK_FLIPPER")
        return n % 2 == 0 ? std::vector<Quad>{{16, -2, 24, 4, 0}}
                          : std::vector<Quad>{{0, -20, 6, 12, 0}};
    if (stem == "GMK_BUMPER") {
        // The bars and corners lie on the upper side before their turn.
        if (n == 3)
            return {{0, 0, 8, 8, 0}};
        if (n == 2 || n == 6)
            return {{32, 32, 24, 24, 0}};
        if (n == 1 || n == 5)
            return {{0, 0, 24, 8, 0}};
        return {{0, 14, 48, 14, 0}};
    }
    if (stem == "GMK_CANNON")
        return n == 0 ? std::vector<Quad>{{0, 4, 12, 30, 0}} : std::vector<Quad>{{0, 0, 20, 8, 0}};
    if (stem == "GMK_BOBBIN")
        return {{0, 0, 20, 20, 0}};
    if (stem == "GMK_SP_CTPLT")
        return {{0, 30, 10, 30, 0}};
    if (stem == "GMK_SEESAW")
        return n == 0 ? std::vector<Quad>{{0, 26, 56, 3, 0}} : std::vector<Quad>{{0, 12, 8, 12, 0}};
    if (stem == "GMK_BRIDGE")
        return n == 0 ? std::vector<Quad>{{0, -4, 6, 3, 0}} : std::vector<Quad>{{0, 8, 4, 16, 0}};
    if (stem == "GMK_PULLEY") {
        // 0 the handle hanging below its place, 1 the wheel, 2-5 rail pieces.
        if (n == 0)
            return {{0, -16, 4, 16, 0}, {0, -30, 14, 3, 0}};
        return n == 1 ? std::vector<Quad>{{0, 0, 6, 6, 0}} : std::vector<Quad>{{32, 2, 32, 2, 0}};
    }
    if (stem == "GMK_GEAR" || stem == "GMK_GEAR2" || stem == "GMK_GEAR2_OPT")
        return {{0, 0, 80, 80, 0}};
    if (stem == "GMK_BELT_CONV")
        return n == 0 ? std::vector<Quad>{{0, 0, 16, 16, 0}}
                      : std::vector<Quad>{{n == 1 ? 0.0f : 32.0f, 0, n == 1 ? 4.0f : 32.0f, 4, 0}};
    return {{0, 16, 16, 16, 0}};
}

std::string imageOf(const std::string& stem) { return stem + ".GBX"; }
std::string imageOf(const Family& f) {
    return imageOf(f.textureStem != nullptr ? f.textureStem : f.stem);
}

DkTexEntry textureEntry(const std::string& name) {
    DkTexEntry e;
    e.name = name;
    e.minCode = 1;
    e.magCode = 1;
    return e;
}

// The cart's body: nodes under the root, 2 and 3 its axles, 6 its lamp
// (pixels, y up).
void addCartNodes(DkModel& m) {
    const float at[6][2] = {{0, 20}, {-20, 6}, {20, 6}, {0, 34}, {0, 34}, {24, 30}};
    for (const auto& p : at) {
        DkNode node;
        node.parent = 0;
        node.translation = {p[0] * kUnitsPerPixel, p[1] * kUnitsPerPixel, 0.0f};
        m.nodes.push_back(node);
    }
    dkLinkNodes(m.nodes);
}

// The card road: one panel on the root and eleven nodes beside it, node 11
// the point that carries the player (its motions move it along the path).
DkModel roadModel() {
    DkModel m = quadsModel({{0, 8, 32, 8, 0}});
    m.nodes[0].child = 1;
    for (int16_t n = 1; n <= 11; ++n) {
        DkNode node;
        node.parent = 0;
        node.sibling = n < 11 ? static_cast<int16_t>(n + 1) : -1;
        node.translation = {0.0f, 16.0f * kUnitsPerPixel, 0.0f};
        m.nodes.push_back(node);
    }
    return m;
}

// A rope of L px (by draw record: 64, 96 and 76.8 px, the lengths of the
// models' length values) hanging from its place: node 0 (raised 2 px) turns
// the strip, nodes 1-13 run down it to the tip.
constexpr int kRopeTip = 13;
DkModel ropeModel(int n) {
    const float len[3] = {64.0f, 96.0f, 76.8f};
    const float l = len[n % 3];
    DkModel m = quadsModel({{0, -l / 2, 2, l / 2, 0}});
    m.nodes[0].translation = {0.0f, 2.0f * kUnitsPerPixel, 0.0f};
    for (int16_t k = 1; k <= kRopeTip; ++k) {
        DkNode node;
        node.parent = static_cast<int16_t>(k - 1);
        node.translation = {0.0f, -l / kRopeTip * kUnitsPerPixel, 0.0f};
        m.nodes.push_back(node);
    }
    dkLinkNodes(m.nodes);
    return m;
}

// The rope's swing: node 0 turns from half a turn one way to half a turn
// the other over 60 frames (the rope reads a quarter of it each side).
DkBytes ropeSwing() {
    DkMotion m;
    m.flags = ZU_MOTION_NODE | ZU_PLAY_CLAMP;
    m.start = 0.0f;
    m.end = 60.0f;
    m.channels = {dkEverywhereChannel(ZU_CHANNEL_ROTATE_Z, ZU_KEY_LINEAR | ZU_PLAY_CLAMP,
                                      {dkKeyInt(0, 0x8000), dkKeyInt(60, -0x8000)})};
    return dkWriteChunkFile({{"QZMO", dkBuildMotion(m)}});
}

DkBytes modelArchive(const Family& f) {
    std::vector<DkArcMember> members;
    for (int n = 0; n < f.models; ++n) {
        DkModel m = std::string(f.stem) == "GMK_TRUMPROAD" ? roadModel()
                    : std::string(f.stem) == "GMK_T_ROPE"  ? ropeModel(n)
                                                           : quadsModel(quadsOf(f.stem, n));
        if (std::string(f.stem) == "GMK_TRUCK" && n == 0)
            addCartNodes(m);
        // The water decorations' pieces (0, 4-6, 10-12) are shown mirrored
        // too: two-faced.
        if (std::string(f.stem) == "GMK_WATER_SLIDER" && (n == 0 || (n >= 4 && n <= 6) || n >= 10))
            for (DkMaterial& mat : m.materials)
                mat.flags |= ZU_MATFLAG_NO_CULL;
        members.emplace_back(std::string(f.stem) + "_" + std::to_string(n) + ".ZNO",
                             dkWriteModelFile(m, {textureEntry(imageOf(f))}));
    }
    return dkWriteKyb(members);
}

DkBytes textureArchive(const Family& f) {
    return dkWriteKyb({{std::string(f.stem) + ".TXB", dkWriteTxb({textureEntry(imageOf(f.stem))})},
                       {imageOf(f.stem), dkWriteSolidGbix(f.r, f.g, f.b)}});
}

DkChannel channel(uint32_t flags, std::vector<DkBytes> keys) {
    return dkEverywhereChannel(flags, ZU_KEY_LINEAR | ZU_PLAY_CLAMP, std::move(keys));
}

// Motion n runs from frame 0 to 10 + 2n: node 0 rises a little and comes
// back (a node motion), or material 0's red dims and comes back.
DkBytes motion(int n, bool material, int32_t target = 0) {
    DkMotion m;
    const float end = static_cast<float>(10 + 2 * n);
    m.flags = (material ? ZU_MOTION_MATERIAL : ZU_MOTION_NODE) | ZU_PLAY_CLAMP;
    m.start = 0.0f;
    m.end = end;
    m.channels = {
        material ? channel(0x200,
                           {dkKeyFloat(0, 1.0f), dkKeyFloat(end / 2, 0.6f), dkKeyFloat(end, 1.0f)})
                 : dkEverywhereChannel(
                       ZU_CHANNEL_TRANSLATE_Y, ZU_KEY_LINEAR | ZU_PLAY_CLAMP,
                       {dkKeyFloat(0, 0), dkKeyFloat(end / 2, 2), dkKeyFloat(end, 0)}, target)};
    return dkWriteChunkFile({{material ? "QZMA" : "QZMO", dkBuildMotion(m)}});
}

// A material motion that starts and ends at frame 0.
DkBytes emptyMaterialMotion() {
    DkMotion m;
    m.flags = ZU_MOTION_MATERIAL | ZU_PLAY_CLAMP;
    m.start = 0.0f;
    m.end = 0.0f;
    m.channels = {channel(0x200, {dkKeyFloat(0, 1.0f)})};
    return dkWriteChunkFile({{"QZMA", dkBuildMotion(m)}});
}

DkBytes motionArchive(const Family& f, bool material) {
    std::vector<DkArcMember> members;
    const int count = material ? f.matMotions : f.motions;
    const bool zeroLength = material && std::string(f.stem) == "GMK_LAND_3";
    for (int n = 0; n < count; ++n)
        members.emplace_back(
            std::string(f.stem) + "_" + std::to_string(n) + (material ? ".MTV" : ".MTN"),
            zeroLength && n == 0 ? emptyMaterialMotion()
            : !material && std::string(f.stem) == "GMK_T_ROPE"
                ? ropeSwing()
                : motion(n, material, std::string(f.stem) == "GMK_TRUMPROAD" ? 11 : 0));
    return dkWriteKyb(members);
}

const Family* familyOf(const std::string& stem) {
    for (const Family& f : kFamilies)
        if (stem == f.stem)
            return &f;
    return nullptr;
}

}  // namespace

std::optional<DkBytes> dkGimmickFile(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "<stem>_<kind>.KYB"
    if (name.size() < 9 || name.compare(name.size() - 4, 4, ".KYB") != 0)
        return std::nullopt;
    const std::string kind = name.substr(name.size() - 7, 3);
    const Family* f = familyOf(name.substr(0, name.size() - 8));
    if (f == nullptr || name[name.size() - 8] != '_')
        return std::nullopt;
    if (kind == "MDL")
        return modelArchive(*f);
    if (kind == "TEX")
        return textureArchive(*f);
    if (kind == "MTN")
        return motionArchive(*f, false);
    if (kind == "MAT")
        return motionArchive(*f, true);
    return std::nullopt;
}

int dkGimmickMemberCount(const std::string& stem, const std::string& kind) {
    const Family* f = familyOf(stem);
    if (f == nullptr)
        return 0;
    if (kind == "MDL")
        return f->models;
    if (kind == "TEX")
        return 2;
    if (kind == "MTN")
        return f->motions;
    if (kind == "MAT")
        return f->matMotions;
    return 0;
}

std::vector<DkGimmickModelFile> dkGimmickShaderModelFiles() {
    std::vector<DkGimmickModelFile> files;
    const Family* animal = familyOf("GMK_ANIMAL");
    for (int n = 0; animal != nullptr && n < animal->models; ++n)
        files.push_back({dkWriteModelFile(quadsModel(quadsOf(animal->stem, n)),
                                          {textureEntry(imageOf(animal->stem))}),
                         0x4});
    return files;
}
