// Material copies and material motion: which materials are copied, the
// restore that keeps animation from accumulating, the channel targets, and
// the copy drawn in place of its object.
#include <vector>

#include "library/zu/zu_draw.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_matmotion.h"
#include "tests/zu/draw_model.h"
#include "tests/zu/draw_null_device.h"

namespace {

constexpr uint32_t kMaterialMotion = 0x10 | 0x20000;  // clamped playback
// With 2 in the low bits a channel interpolates between its keys: key 0 at frame 0 and key 1 at
// frame 10 give 0.3 at frame 3.
constexpr uint32_t kLinearClamp = 2 | 0x20000;

// Five materials with two maps each, on the quad.
DkModel fiveMaterials() {
    DkModel m = dkQuadModel();
    DkTexMap base;
    base.flags = 0x2;
    base.filter = std::array<uint16_t, 4>{2, 2, 1, 1};
    DkTexMap add;
    add.flags = 0x20 | ZU_TEXMAP_NO_OFFSET;
    add.offsetU = 0.5f;
    // 0x22 joins the bits 0x2 and 0x20 that the two maps carry in their own flags.
    m.materials[0].mapKinds = 0x22;
    m.materials[0].maps = {base, add};
    m.colors[0].diffuse = {0.6f, 0.5f, 0.4f, 1.0f};
    // This has to come after material 0 is filled in, since the other four are clones of it. Only
    // colour 0 is set above, and the tests read its 0.6 red through material 1 as well.
    m.materials.resize(5, m.materials[0]);
    return m;
}

// The time window (0 to 5) is shorter than the range (0 to 10), so a frame can lie among the keys
// and still be outside the channel. Frame 3 is driven; frame 8 is not.
DkChannel channel(uint32_t flags, int32_t target, std::vector<DkBytes> keys,
                  uint32_t keyWord = kLinearClamp) {
    DkChannel c;
    c.flags = flags;
    c.keyWord = keyWord;
    c.target = target;
    c.timeStart = 0.0f;
    c.timeEnd = 5.0f;
    c.rangeStart = 0.0f;
    c.rangeEnd = 10.0f;
    c.keys = std::move(keys);
    return c;
}

// A map channel's target word: the material in the low half, the map above.
int32_t mapTarget(int material, int map) { return (map << 16) | material; }

// Keeps the prepared file, the buffer and the copy built in that buffer together, because the copy
// is only a pointer into storage held here. Duplicating an Animated would leave the new one's copy
// pointing into the old one's buffer.
struct Animated {
    PreparedFile file;
    std::vector<uint8_t> buffer;
    ZUS_OBJECT* copy = nullptr;

    Animated(const DkModel& model, std::vector<DkChannel> channels)
        : file(std::vector<DkChunk>{
              modelChunk(model),
              motionChunk(DkMotion{kMaterialMotion, 0.0f, 100.0f, std::move(channels)}, "QZMA")}) {
        // The size and the copy must be asked for with the same object and motion, as the motion
        // decides how many materials need room. The 0xEE fill keeps a field that was never written
        // from passing as zero.
        buffer.assign(zuCalcObjectMaterialCopySize(object(), motion()), 0xEE);
        copy = zuCopyObjectMaterials(buffer.data(), object(), motion());
    }
    ZUS_OBJECT* object() const { return file.object(); }
    const ZUS_MOTION* motion() const { return file.motion("QZMA"); }
    // Meaningful only for a material that a channel targets; the entry of an untargeted one yields
    // null.
    ZUS_MATERIAL* copied(int i) const { return zuGetEntryMaterial(&copy->materials.get()[i]); }
    void apply(float frame) { zuApplyMaterialMotion(copy, object(), motion(), frame); }
};

TEST(MaterialCopy, OnlyTheTargetedMaterialsAreCopied) {
    Animated a(fiveMaterials(), {channel(0x200, 2, {dkKeyFloat(0, 0), dkKeyFloat(10, 1)})});
    ASSERT_NE(a.copy, nullptr);
    ASSERT_NE(a.motion(), nullptr);
    // The entry table has room for all five materials, but the per-material part, 28 + 76 + 28 + 2
    // * 64 + 8 = 268 bytes, is counted once because only material 2 is targeted.
    const size_t one = sizeof(ZUS_MATERIAL_COPY) + 5 * sizeof(ZUS_MATERIAL_ENTRY) + 28 + 76 + 28 +
                       2 * 64 + 8;  // the base map's filter record
    EXPECT_EQ(a.buffer.size(), one);
    EXPECT_EQ(zuGetMaterialCopy(a.copy)->object, a.object());
    for (int i = 0; i < 5; ++i) {
        // The lookup falls back to the object's own entry wherever the copy has no material, so a
        // drawer can ask for any index.
        ZUS_MATERIAL_ENTRY* drawn = zuGetDrawMaterialEntry(a.copy, i);
        if (i == 2) {
            EXPECT_EQ(drawn, &a.copy->materials.get()[2]);
            EXPECT_NE(zuGetEntryMaterial(drawn),
                      zuGetEntryMaterial(&a.object()->materials.get()[2]));
        } else {
            EXPECT_EQ(drawn, &a.object()->materials.get()[i]) << i;
        }
    }
    // The copy's records lie in the copy; the sub-records are copied too.
    const ZUS_MATERIAL* m = a.copied(2);
    const uint8_t* begin = a.buffer.data();
    const uint8_t* end = begin + a.buffer.size();
    for (const void* p : {static_cast<const void*>(m), static_cast<const void*>(m->color.get()),
                          static_cast<const void*>(m->maps.get()),
                          static_cast<const void*>(m->maps.get()[0].filter.get())}) {
        EXPECT_TRUE(p >= begin && p < end);
    }
    EXPECT_EQ(m->maps.get()[0].filter->minFilter, 2);
    // Without a motion every material is copied.
    const size_t all = zuCalcObjectMaterialCopySize(a.object(), nullptr);
    // Four more materials at 268 bytes each add 1072 bytes; the header and the entry table stay
    // the same.
    EXPECT_EQ(all, one + 4 * (28 + 76 + 28 + 2 * 64 + 8));
}

TEST(MaterialMotion, RestoredEveryFrameSoNothingAccumulates) {
    Animated a(fiveMaterials(),
               {channel(0x200, 1, {dkKeyFloat(0, 0), dkKeyFloat(10, 1)}),
                channel(0x1800000, mapTarget(1, 1), {dkKeyFloat2(0, 0.25f, 0.75f)}, 4 | 0x20000)});
    a.apply(3.0f);
    // This pointer, and the reference to the map below, are read again after later apply calls, so
    // applying a motion must rewrite the records in place.
    const ZUS_MATERIAL* m = a.copied(1);
    EXPECT_FLOAT_EQ(m->color->diffuse[0], 0.3f);
    EXPECT_FLOAT_EQ(m->color->diffuse[1], 0.5f);
    const ZUS_TEXMAP& add = m->maps.get()[1];
    EXPECT_FLOAT_EQ(add.offsetU, 0.25f);
    EXPECT_FLOAT_EQ(add.offsetV, 0.75f);
    EXPECT_FALSE(add.flags & ZU_TEXMAP_NO_OFFSET);  // an animated offset applies
    // The same frame again must give the same value, as each call starts from the object's values
    // and not from the last result.
    a.apply(3.0f);
    EXPECT_FLOAT_EQ(m->color->diffuse[0], 0.3f);
    // At frame 8 the channels do not apply: the object's values are back.
    a.apply(8.0f);
    // Frame 8 is past the channels' timeEnd of 5 although the motion itself runs to 100, so only
    // the restore takes effect, for the flag as well as the offset.
    EXPECT_FLOAT_EQ(m->color->diffuse[0], 0.6f);
    EXPECT_FLOAT_EQ(add.offsetU, 0.5f);
    EXPECT_TRUE(add.flags & ZU_TEXMAP_NO_OFFSET);
    // The object itself never changes.
    EXPECT_FLOAT_EQ(zuGetEntryMaterial(&a.object()->materials.get()[1])->color->diffuse[0], 0.6f);
}

TEST(MaterialMotion, ChannelTargetsAndWhatTheyLeaveAlone) {
    Animated a(fiveMaterials(),
               {
                   channel(0x1C0000, 0, {dkKeyFloat3(0, 0.1f, 0.2f, 0.3f)}, kLinearClamp),
                   channel(0x100 | 0x200, 0, {dkKeyFloat(0, 0.9f)}),        // ignored
                   channel(0x400000, mapTarget(0, 3), {dkKeyFloat(0, 7)}),  // no map 3
                   channel(0x200000, mapTarget(0, 0), {dkKeyInt(0, 5)}, 4 | 0x20000),
                   channel(0x20000, 0, {dkKeyFloat(0, 12)}),
                   channel(0xA000, 0, {dkKeyFloat(0, 0.7f)}),  // specular red and blue
               });
    // Each channel here has a single key at frame 0, so frame 1 reads that key's value unchanged.
    a.apply(1.0f);
    const ZUS_MATERIAL* m = a.copied(0);
    EXPECT_FLOAT_EQ(m->color->ambient[1], 0.2f);
    // 0x200 alone drives diffuse red, but together with 0x100 the channel is dropped, so the 0.9
    // never arrives.
    EXPECT_FLOAT_EQ(m->color->diffuse[0], 0.6f);
    // The material has maps 0 and 1 only. The level 7 aimed at map 3 must not land in either of
    // them.
    EXPECT_FLOAT_EQ(m->maps.get()[0].level, 1.0f);
    EXPECT_FLOAT_EQ(m->maps.get()[1].level, 1.0f);
    EXPECT_EQ(m->maps.get()[0].textureIndex, 5);
    EXPECT_FLOAT_EQ(m->color->shininess, 12.0f);
    // 0xA000 is 0x8000 | 0x2000, and the one key value goes to both components; green, whose bit
    // is clear, keeps its 0.
    EXPECT_FLOAT_EQ(m->color->specular[0], 0.7f);
    EXPECT_FLOAT_EQ(m->color->specular[1], 0.0f);
    EXPECT_FLOAT_EQ(m->color->specular[2], 0.7f);
    EXPECT_EQ(zuGetEntryMaterial(&a.copy->materials.get()[1]), nullptr);
}

class MaterialCopyDraw : public DrawNullDevice {};

TEST_F(MaterialCopyDraw, TheCopyDrawsTheObjectsGeometryWithItsOwnMaterials) {
    BuiltModel model(fiveMaterials());
    // 0xE00 covers the three diffuse components at once, so the single key turns the material pure
    // green.
    DkMotion motion{kMaterialMotion,
                    0.0f,
                    100.0f,
                    {channel(0xE00, 0, {dkKeyFloat3(0, 0.0f, 1.0f, 0.0f)}, 4 | 0x20000)}};
    PreparedFile motionFile(std::vector<DkChunk>{motionChunk(motion, "QZMA")});
    const ZUS_MOTION* m = motionFile.motion("QZMA");
    // The copy lives in this buffer, which must therefore outlast the draw calls below.
    std::vector<uint8_t> buffer(zuCalcObjectMaterialCopySize(model.object(), m));
    ZUS_OBJECT* copy = zuCopyObjectMaterials(buffer.data(), model.object(), m);
    zuApplyMaterialMotion(copy, model.object(), m, 2.0f);
    EXPECT_EQ(copy->subobjectCount, 0);  // the geometry is the object's
    EXPECT_FLOAT_EQ(copy->radius, model.object()->radius);
    ZUS_MATRIX palette;
    zuMakeUnitMatrix(&palette);
    zuDrawObject(copy, &palette, nullptr, 0x307, 0, 0);
    EXPECT_EQ(calls("DrawIndexedPrimitive").size(), 1u);
    EXPECT_FLOAT_EQ(zuGetMaterialUniform()->diffuse[0], 0.0f);
    EXPECT_FLOAT_EQ(zuGetMaterialUniform()->diffuse[1], 1.0f);
    // The context names the source object and not the copy, since the geometry being drawn belongs
    // to the object.
    EXPECT_EQ(zuDrawContext.object, model.object());
    // Drawing the object afterwards must load its own 0.6 red again, which shows that the copy's
    // materials do not linger in the uniform.
    zuDrawObject(model.object(), &palette, nullptr, 0x307, 0, 0);
    EXPECT_FLOAT_EQ(zuGetMaterialUniform()->diffuse[0], 0.6f);
}

}  // namespace
