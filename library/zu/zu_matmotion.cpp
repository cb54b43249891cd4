/*
 * Builds a copy of an object's materials in one caller-supplied buffer and plays a motion's
 * material channels on it, leaving the object's own materials unwritten. The size function and the
 * copy function must get the same object and motion, because both select materials by the same
 * test. Each frame the copied values are first restored from the object and then overwritten by
 * the channels. Drawing looks a material up in the copy and falls back to the object's own entry.
 * The copy keeps a pointer to the object, which must therefore outlive it.
 */
#include "library/zu/zu_matmotion.h"

#include <cstdio>
#include <cstring>

#include "library/zu/zu_motion.h"

namespace {

// What a material channel drives: the first group its flags name decides.
enum class Target {
    None,
    Diffuse,       // colour record bytes 20, 24, 28
    DiffuseAlpha,  // byte 32
    Specular,      // bytes 36, 40, 44
    Shininess,     // byte 68
    Ambient,       // bytes 4, 8, 12
    TexIndex,      // map word 1
    TexLevel,      // map byte 12
    TexOffset,     // map bytes 16 (u), 20 (v)
};

struct Group {
    uint32_t mask;
    Target target;
};
// The order of the table decides when flags name several groups: 0x1200 meets the diffuse mask
// first and drives diffuse with bits 0x200, and its alpha bit is dropped.
constexpr Group kGroups[] = {
    {0xE00, Target::Diffuse},     {0x1000, Target::DiffuseAlpha}, {0xE000, Target::Specular},
    {0x20000, Target::Shininess}, {0x1C0000, Target::Ambient},    {0x200000, Target::TexIndex},
    {0x400000, Target::TexLevel}, {0x1800000, Target::TexOffset},
};

// The deciding group and its bits.
Target targetOf(uint32_t flags, uint32_t* bits) {
    *bits = 0;
    if (flags & 0x100) {
        return Target::None;  // the channel is ignored
    }
    for (const Group& g : kGroups) {
        if (flags & g.mask) {
            *bits = flags & g.mask;
            return g.target;
        }
    }
    return Target::None;
}

bool texMapChannel(Target t) {
    return t == Target::TexIndex || t == Target::TexLevel || t == Target::TexOffset;
}

// The material a channel targets: the low half as a signed 16-bit value for
// texture-map channels, the whole word otherwise.
int32_t channelMaterial(const ZUS_MOTION_CHANNEL& c) {
    uint32_t bits;
    return texMapChannel(targetOf(c.flags, &bits)) ? zuGetChannelTexMapTarget(&c) : c.target;
}

// No motion, or one without material channels, gives null and a count of 0. The count is never
// negative and is 0 when the array is missing, so loops over it need no null test.
const ZUS_MOTION_CHANNEL* channelsOf(const ZUS_MOTION* motion, int* count) {
    *count = 0;
    if (motion == nullptr || !(motion->flags & ZU_MOTION_MATERIAL)) {
        return nullptr;
    }
    const ZUS_MOTION_CHANNEL* channels = motion->channels.get();
    *count = channels != nullptr && motion->channelCount > 0 ? motion->channelCount : 0;
    return channels;
}

// Selects the materials that get a copy. Channels with flags 0 do not count, and a motion without
// material channels selects nothing.
bool targeted(const ZUS_MOTION* motion, int material) {
    if (motion == nullptr) {
        return true;  // without a motion every material is copied
    }
    int count;
    const ZUS_MOTION_CHANNEL* channels = channelsOf(motion, &count);
    for (int i = 0; i < count; ++i) {
        if (channels[i].flags != 0 && channelMaterial(channels[i]) == material) {
            return true;
        }
    }
    return false;
}

// Must match the layout of copyMaterial step by step: if it counts less than that function uses,
// the copy runs past the buffer.
size_t materialBytes(const ZUS_MATERIAL_ENTRY& entry) {
    const ZUS_MATERIAL* m = zuGetEntryMaterial(&entry);
    if (m == nullptr) {
        return 0;
    }
    size_t bytes = zuMaterialRecordSize(entry);
    // Room for colour and logic is counted even when the material lacks them, because copyMaterial
    // steps over both places regardless.
    bytes += sizeof(ZUS_MATERIAL_COLOR) + sizeof(ZUS_MATERIAL_LOGIC);
    const ZUS_TEXMAP* maps = m->maps.get();
    for (int k = 0; maps != nullptr && k < m->mapCount; ++k) {
        bytes += sizeof(ZUS_TEXMAP);
        bytes += maps[k].filter ? sizeof(ZUS_TEXMAP_FILTER) : 0;
        bytes += maps[k].mip ? sizeof(ZUS_TEXMAP_MIP) : 0;
    }
    return bytes;
}

int mapCount(const ZUS_MATERIAL* m) {
    return m->maps.get() != nullptr && m->mapCount > 0 ? m->mapCount : 0;
}

// Fills a copied map from the object's and points its sub-records at the
// copies behind the maps; the texture entry stays the object's.
void restoreMap(ZUS_TEXMAP* to, const ZUS_TEXMAP& from) {
    // The copy's own links are read before the memcpy below, which overwrites them with the
    // source's fields.
    ZUS_TEXMAP_FILTER* filter = to->filter.get();
    ZUS_TEXMAP_MIP* mip = to->mip.get();
    std::memcpy(static_cast<void*>(to), &from, sizeof from);
    to->filter.set(filter);
    to->mip.set(mip);
    // The copy has a filter only where the object's map had one when it was laid out, so the
    // source is not tested. The object must not lose such records while the copy is in use; the
    // same holds for the mip record.
    if (filter != nullptr) {
        std::memcpy(filter, from.filter.get(), sizeof *filter);
    }
    if (mip != nullptr) {
        std::memcpy(mip, from.mip.get(), sizeof *mip);
    }
    // The link can fail to reach the object's texture entry. It is then cleared, and the message
    // appears once per run however many maps are affected.
    if (!to->texture.set(from.texture.get())) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            std::fprintf(stderr,
                         "zuCopyObjectMaterials: a map's texture entry is out of reach "
                         "of the copy; its texture index serves\n");
        }
        to->texture.set(nullptr);
    }
}

// The object's colour, logic and maps into the copied material.
void restoreMaterial(ZUS_MATERIAL* to, const ZUS_MATERIAL& from) {
    if (ZUS_MATERIAL_COLOR* c = to->color.get()) {
        std::memcpy(c, from.color.get(), sizeof *c);
    }
    if (ZUS_MATERIAL_LOGIC* g = to->logic.get()) {
        std::memcpy(g, from.logic.get(), sizeof *g);
    }
    ZUS_TEXMAP* maps = to->maps.get();
    // The count was fixed when the copy was made, so the object must still have at least that many
    // maps.
    for (int k = 0; k < mapCount(to); ++k) {
        restoreMap(&maps[k], from.maps.get()[k]);
    }
}

// Lays one material out at `at`; returns the bytes used.
size_t copyMaterial(uint8_t* at, ZUS_MATERIAL_ENTRY* entry, const ZUS_MATERIAL_ENTRY& source) {
    // The caller must have checked that the source entry has a material. The bytes from `at` on
    // are, in order, the record, colour, logic, all maps, then each map's filter and mip; with two
    // maps and a filter on the first, that filter follows the second map.
    const ZUS_MATERIAL& from = *zuGetEntryMaterial(&source);
    const size_t recordSize = zuMaterialRecordSize(source);
    auto* to = reinterpret_cast<ZUS_MATERIAL*>(at);
    std::memcpy(static_cast<void*>(to), &from, recordSize);
    size_t used = recordSize;
    auto* colour = reinterpret_cast<ZUS_MATERIAL_COLOR*>(at + used);
    used += sizeof(ZUS_MATERIAL_COLOR);
    auto* logic = reinterpret_cast<ZUS_MATERIAL_LOGIC*>(at + used);
    used += sizeof(ZUS_MATERIAL_LOGIC);
    // The links that came with the record describe the source. They must be replaced before
    // restoreMaterial runs, as it writes through them.
    to->color.set(from.color.get() != nullptr ? colour : nullptr);
    to->logic.set(from.logic.get() != nullptr ? logic : nullptr);
    const int count = mapCount(&from);
    auto* maps = reinterpret_cast<ZUS_TEXMAP*>(at + used);
    used += sizeof(ZUS_TEXMAP) * count;
    to->maps.set(count > 0 ? maps : nullptr);
    to->mapCount = count;
    for (int k = 0; k < count; ++k) {
        const ZUS_TEXMAP& map = from.maps.get()[k];
        // Zeroing makes both sub-record links start out null; restoreMap takes a link that is set
        // as a record to fill.
        std::memset(static_cast<void*>(&maps[k]), 0, sizeof maps[k]);
        if (map.filter) {
            maps[k].filter.set(reinterpret_cast<ZUS_TEXMAP_FILTER*>(at + used));
            used += sizeof(ZUS_TEXMAP_FILTER);
        }
        if (map.mip) {
            maps[k].mip.set(reinterpret_cast<ZUS_TEXMAP_MIP*>(at + used));
            used += sizeof(ZUS_TEXMAP_MIP);
        }
    }
    restoreMaterial(to, from);
    entry->kind = source.kind;
    entry->material.set(to);
    return used;
}

// ---- evaluation ----

void evalComponents(const ZUS_MOTION_CHANNEL& c, float frame, uint32_t bits, uint32_t all,
                    float* rgb) {
    // When the flags name the whole group the keys hold three values; otherwise they hold one,
    // which goes to each named component.
    if (bits == all) {
        zuEvalFloat3Keys(&c, frame, rgb);
        return;
    }
    float value;
    // Without a value the components keep what the restore put there.
    if (!zuEvalFloatKeys(&c, frame, &value)) {
        return;
    }
    // Each named component takes the value (one bit names one component).
    const uint32_t first = all & (~all + 1);
    // For specular the group is 0xE000 and its lowest bit 0x2000, so bits 0x4000 match at i = 1
    // and set green only.
    for (int i = 0; i < 3; ++i) {
        if (bits & (first << i)) {
            rgb[i] = value;
        }
    }
}

void evalChannel(ZUS_MATERIAL* m, const ZUS_MOTION_CHANNEL& c, float frame) {
    uint32_t bits;
    const Target target = targetOf(c.flags, &bits);
    ZUS_MATERIAL_COLOR* colour = m->color.get();
    // A material without a colour record skips its colour channels: they fall through to the map
    // test below and end there.
    if (colour != nullptr) {
        switch (target) {
            case Target::Diffuse: evalComponents(c, frame, bits, 0xE00, colour->diffuse); return;
            case Target::DiffuseAlpha: zuEvalFloatKeys(&c, frame, &colour->diffuse[3]); return;
            case Target::Specular: evalComponents(c, frame, bits, 0xE000, colour->specular); return;
            case Target::Shininess: zuEvalFloatKeys(&c, frame, &colour->shininess); return;
            case Target::Ambient: evalComponents(c, frame, bits, 0x1C0000, colour->ambient); return;
            default: break;
        }
    }
    if (!texMapChannel(target)) {
        return;
    }
    const int k = zuGetChannelTexMapIndex(&c);
    // A channel for a map the material does not have is ignored.
    if (k < 0 || k >= mapCount(m)) {
        return;
    }
    ZUS_TEXMAP& map = m->maps.get()[k];
    switch (target) {
        case Target::TexIndex: zuEvalIntConstKeys(&c, frame, &map.textureIndex); break;
        case Target::TexLevel: zuEvalFloatKeys(&c, frame, &map.level); break;
        case Target::TexOffset:
            // An offset channel switches the map's offset on, even if its keys then yield no
            // value. The next restore brings back the object's flags.
            map.flags &= ~ZU_TEXMAP_NO_OFFSET;
            if (bits == 0x1800000) {
                float uv[2] = {map.offsetU, map.offsetV};
                if (zuEvalFloat2Keys(&c, frame, uv)) {
                    map.offsetU = uv[0];
                    map.offsetV = uv[1];
                }
            } else {
                // Bit 0x800000 alone names U; otherwise the remaining bit, 0x1000000, names V.
                zuEvalFloatKeys(&c, frame, (bits & 0x800000) ? &map.offsetU : &map.offsetV);
            }
            break;
        default: break;
    }
}

}  // namespace

// The entry table is counted for all materials, but the records only for those the motion targets.
// Without a motion every material is counted.
size_t zuCalcObjectMaterialCopySize(const ZUS_OBJECT* object, const ZUS_MOTION* motion) {
    if (object == nullptr) {
        return 0;
    }
    const int count = object->materialCount > 0 ? object->materialCount : 0;
    const ZUS_MATERIAL_ENTRY* materials = object->materials.get();
    size_t bytes = sizeof(ZUS_MATERIAL_COPY) + sizeof(ZUS_MATERIAL_ENTRY) * count;
    for (int i = 0; materials != nullptr && i < count; ++i) {
        if (targeted(motion, i)) {
            bytes += materialBytes(materials[i]);
        }
    }
    return bytes;
}

// The buffer must hold at least the bytes zuCalcObjectMaterialCopySize gives for this object and
// motion. The returned object lies inside the buffer, so the caller must keep the buffer as long
// as it is used.
ZUS_OBJECT* zuCopyObjectMaterials(void* buffer, ZUS_OBJECT* object, const ZUS_MOTION* motion) {
    if (buffer == nullptr || object == nullptr) {
        return nullptr;
    }
    auto* copy = static_cast<ZUS_MATERIAL_COPY*>(buffer);
    std::memset(buffer, 0, sizeof *copy);
    ZUS_OBJECT& h = copy->header;
    h.center = object->center;
    h.radius = object->radius;
    h.flags = object->flags | ZU_OBJECT_MATERIAL_COPY;
    // zuGetMaterialCopy recognises a copy by this pointer, so a buffer moved to another address no
    // longer counts as one.
    copy->self = copy;
    copy->object = object;
    const int count = object->materialCount > 0 ? object->materialCount : 0;
    const ZUS_MATERIAL_ENTRY* source = object->materials.get();
    uint8_t* at = static_cast<uint8_t*>(buffer) + sizeof *copy;
    auto* table = reinterpret_cast<ZUS_MATERIAL_ENTRY*>(at);
    at += sizeof(ZUS_MATERIAL_ENTRY) * count;
    h.materialCount = source != nullptr ? count : 0;
    h.materials.set(h.materialCount > 0 ? table : nullptr);
    for (int i = 0; i < h.materialCount; ++i) {
        table[i].kind = source[i].kind;
        // Materials the motion does not target keep a null link, which sends
        // zuGetDrawMaterialEntry to the object's own entry.
        table[i].material.set(nullptr);
        if (zuGetEntryMaterial(&source[i]) != nullptr && targeted(motion, i)) {
            at += copyMaterial(at, &table[i], source[i]);
        }
    }
    return &copy->header;
}

void zuApplyMaterialMotion(ZUS_OBJECT* drawn, const ZUS_OBJECT* object, const ZUS_MOTION* motion,
                           float frame) {
    const ZUS_MATERIAL_COPY* copy = zuGetMaterialCopy(drawn);
    int count;
    const ZUS_MOTION_CHANNEL* channels = channelsOf(motion, &count);
    // Nothing happens unless `drawn` is a copy made from this very object and the motion has
    // material channels.
    if (copy == nullptr || copy->object != object || channels == nullptr) {
        return;
    }
    float f = frame;
    // When the motion gives no frame, the return comes before the restore, so the copy keeps the
    // values of the last call.
    if (!zuWrapMotionFrame(&f, motion->flags, motion->start, motion->end, frame)) {
        return;
    }
    const ZUS_MATERIAL_ENTRY* copied = drawn->materials.get();
    const ZUS_MATERIAL_ENTRY* own = object->materials.get();
    // Restore first, so that nothing accumulates from frame to frame.
    for (int i = 0; i < drawn->materialCount; ++i) {
        // A copied material exists only where the object's entry had one, so the source can be
        // dereferenced directly.
        if (ZUS_MATERIAL* m = zuGetEntryMaterial(&copied[i])) {
            restoreMaterial(m, *zuGetEntryMaterial(&own[i]));
        }
    }
    // One cursor runs through the channels alongside the materials, so channels must be sorted by
    // ascending material. With targets 0, 0, 2, material 0 takes two channels, material 1 stops at
    // the third and material 2 takes it. In the order 2, 0 the second channel would be passed
    // over, as material 0 is already done when the cursor reaches it.
    int cursor = 0;
    for (int i = 0; i < drawn->materialCount; ++i) {
        ZUS_MATERIAL* m = zuGetEntryMaterial(&copied[i]);
        for (; cursor < count; ++cursor) {
            const ZUS_MOTION_CHANNEL& c = channels[cursor];
            const int32_t target = channelMaterial(c);
            if (target > i) {
                break;
            }
            float local;
            // Channels of a material that was not copied are still stepped over, so the cursor
            // moves on.
            if (target == i && m != nullptr && zuMapChannelFrame(motion, &c, f, 1, &local)) {
                evalChannel(m, c, local);
            }
        }
    }
}

const ZUS_MATERIAL_COPY* zuGetMaterialCopy(const ZUS_OBJECT* object) {
    // The flag is tested before the cast, because a plain object has no self pointer behind it to
    // read.
    if (object == nullptr || !(object->flags & ZU_OBJECT_MATERIAL_COPY)) {
        return nullptr;
    }
    const auto* copy = reinterpret_cast<const ZUS_MATERIAL_COPY*>(object);
    return copy->self == copy ? copy : nullptr;
}

// `drawn` may be a copy or a plain object but not null. The index is checked against the original
// object's count, and one outside it gives null.
ZUS_MATERIAL_ENTRY* zuGetDrawMaterialEntry(const ZUS_OBJECT* drawn, int index) {
    const ZUS_MATERIAL_COPY* copy = zuGetMaterialCopy(drawn);
    const ZUS_OBJECT* object = copy != nullptr ? copy->object : drawn;
    if (index < 0 || index >= object->materialCount) {
        return nullptr;
    }
    if (copy != nullptr) {
        ZUS_MATERIAL_ENTRY* own = drawn->materials.get() + index;
        if (own->material) {
            return own;
        }
    }
    return object->materials.get() + index;
}
