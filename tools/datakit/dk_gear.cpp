// datakit: the gear archive (tooth cells, the disc's cells and angles, the
// wheel's texture bundle) and the gear machine's sample act.
#include "tools/datakit/dk_gear.h"

#include <cmath>
#include <functional>
#include <vector>

#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_texture.h"

namespace {

constexpr int kBlock = 176;  // px
constexpr int kCells = kBlock / 8;
constexpr float kPi = 3.14159265f;
constexpr float kDiscRadius = 80.0f;
constexpr float kToothRoot = 72.0f;
constexpr float kToothTip = 88.0f;
constexpr int kTeeth = 8;

using Solid = std::function<bool(int x, int y)>;  // block pixel, y down

// One 4-bit run of eight pixels as dk_coll.h describes: 8 all, 0 none, v
// solid from pixel v to the far edge, -v solid from the near edge for v
// pixels; a broken run is taken by the end that is solid.
uint8_t runNibble(const bool px[8]) {
    int count = 0;
    for (int i = 0; i < 8; ++i)
        count += px[i];
    if (count == 8)
        return 8;
    if (count == 0)
        return 0;
    if (px[7]) {
        int from = 7;
        while (from > 0 && px[from - 1])
            --from;
        return static_cast<uint8_t>(from == 0 ? 8 : from);
    }
    if (px[0]) {
        int n = 0;
        while (n < 8 && px[n])
            ++n;
        return static_cast<uint8_t>((16 - n) & 0xF);
    }
    return 0;
}

DkBytes cellTable(const Solid& solid) {
    DkBytes out;
    for (int cy = 0; cy < kCells; ++cy)
        for (int cx = 0; cx < kCells; ++cx)
            for (int i = 0; i < 8; ++i) {
                bool column[8], row[8];
                for (int j = 0; j < 8; ++j) {
                    column[j] = solid(cx * 8 + i, cy * 8 + j);
                    row[j] = solid(cx * 8 + j, cy * 8 + i);
                }
                out.push_back(static_cast<uint8_t>((runNibble(column) << 4) | runNibble(row)));
            }
    return out;
}

float radiusOf(int x, int y) {
    const float dx = static_cast<float>(x) + 0.5f - kBlock / 2.0f;
    const float dy = static_cast<float>(y) + 0.5f - kBlock / 2.0f;
    return std::sqrt(dx * dx + dy * dy);
}

// The turning gear at tooth step d: eight teeth, turned by d/64 of a turn.
bool toothSolid(int x, int y, int d) {
    const float r = radiusOf(x, y);
    if (r <= kToothRoot)
        return true;
    if (r > kToothTip)
        return false;
    const float dx = static_cast<float>(x) + 0.5f - kBlock / 2.0f;
    const float dy = static_cast<float>(y) + 0.5f - kBlock / 2.0f;
    const float turn = std::atan2(dy, dx) / (2.0f * kPi) - static_cast<float>(d) / 64.0f;
    const float phase = turn * kTeeth - std::floor(turn * kTeeth);
    return phase < 0.5f;
}

bool discSolid(int x, int y) { return radiusOf(x, y) <= kDiscRadius; }

// The disc's surface angle per cell (1/256 turn, y up; 0 a floor).
DkBytes discAngles() {
    DkBytes out;
    for (int cy = 0; cy < kCells; ++cy)
        for (int cx = 0; cx < kCells; ++cx) {
            const float dx = static_cast<float>(cx * 8 + 4) - kBlock / 2.0f;
            const float dy = kBlock / 2.0f - static_cast<float>(cy * 8 + 4);
            const float normal = std::atan2(dy, dx) / (2.0f * kPi) * 256.0f;
            const auto a = static_cast<int>(std::lround(normal)) - 64;
            out.push_back(static_cast<uint8_t>(a & 0xFF));
        }
    return out;
}

DkTexEntry wheelTexture() {
    DkTexEntry e;
    e.name = "GMK_GEAR.GBX";
    e.minCode = 1;
    e.magCode = 1;
    return e;
}

}  // namespace

DkBytes dkGearArchive(int members, size_t cellBytes) {
    std::vector<DkArcMember> out;
    const auto cut = [cellBytes](DkBytes b) {
        if (cellBytes != 0 && b.size() > cellBytes)
            b.resize(cellBytes);
        return b;
    };
    for (int i = 0; i < members && i < 19; ++i) {
        DkBytes data;
        if (i < 16 && i % 2 == 0)
            data = cut(cellTable([i](int x, int y) { return toothSolid(x, y, i / 2); }));
        else if (i < 16)
            data = DkBytes(8, 0);
        else if (i == 16)
            data = cut(cellTable(discSolid));
        else if (i == 17)
            data = cut(discAngles());
        else
            data = dkWriteTxb({wheelTexture()});
        out.emplace_back("GEAR_" + std::to_string(i) + ".BIN", std::move(data));
    }
    return dkWriteKyb(out);
}

std::optional<DkBytes> dkGearFile(const std::string& path) {
    if (path == "G_ZONE4/GMK/GMK_GEAR.KYB")
        return dkGearArchive();
    return std::nullopt;
}
