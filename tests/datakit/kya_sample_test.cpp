// The sample animations in the boot's archives, read back through the
// framework: prepared from the archive, the parts the screens use, and what
// they show at the times the screens set.
#include <gtest/gtest.h>

#include <string>

#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_txb.h"
#include "tests/morwell/kya_fixture.h"
#include "tools/datakit/dk_boot.h"

namespace {

class KyaSample : public Anim2DRuntime {
protected:
    static void SetUpTestSuite() { kyArcRegisterType("KYA", kyKyaRelocate, kyKyaRelocateInBlock); }
    static const KY_KYA_HEADER* animation(void* archive, int member) {
        return kyKyaGetHeader(kyArcGetByIndex(archive, member, nullptr));
    }
    static bool holdsTextures(void* archive, int member) {
        void* textures = kyArcGetByIndex(archive, member, nullptr);
        void* bundle = kyArcFindByExtension(textures, "TXB", nullptr, nullptr);
        return bundle != nullptr && kyTxbGetCount(bundle) == 1 &&
               kyArcGetByName(textures, kyTxbGetName(bundle, 0), nullptr) != nullptr;
    }
};

TEST_F(KyaSample, LoadingScreenArchive) {
    ExactBlock file(dkWriteLoadingArchive());
    ASSERT_EQ(1, kyArcSetupInBlock(file.data(), file.size()));
    const KY_KYA_HEADER* anim = animation(file.data(), 0);
    ASSERT_NE(nullptr, anim);
    EXPECT_EQ(9u, anim->partCount);  // parts 0-8
    EXPECT_TRUE(holdsTextures(file.data(), 1));

    // Part 3 shows another picture at each loop time 1-12; part 8 one per language.
    float previous = -1;
    for (int t = 1; t <= 12; ++t) {
        KY_ANIM2D_NODE* runner = kyAnim2DCreatePart(anim, 3, static_cast<float>(t));
        ASSERT_NE(nullptr, runner);
        const float window = runner->part->u0 + 8 * runner->part->v0;
        EXPECT_NE(previous, window) << t;
        previous = window;
        kyAnim2DFree(runner);
    }
    KY_ANIM2D_NODE* text = kyAnim2DCreatePart(anim, 8, 5);
    KY_ANIM2D_NODE* first = kyAnim2DCreatePart(anim, 8, 0);
    EXPECT_NE(text->part->v0, first->part->v0);
    EXPECT_EQ(0, text->part->texIndex);
}

TEST_F(KyaSample, TitleCardArchive) {
    ExactBlock file(dkWriteStartDemoArchive());
    ASSERT_EQ(1, kyArcSetupInBlock(file.data(), file.size()));
    EXPECT_EQ(14u, reinterpret_cast<KY_ARC_HEADER*>(file.data())->count);
    const KY_KYA_HEADER* common = animation(file.data(), 0);
    ASSERT_NE(nullptr, common);
    EXPECT_EQ(13u, common->partCount);  // bands 0, 1, 12; zones 2-6; acts 7-9
    EXPECT_TRUE(holdsTextures(file.data(), 1));
    for (int member : {8, 12, 2, 6, 4, 10}) {
        SCOPED_TRACE(member);
        const KY_KYA_HEADER* language = animation(file.data(), member);
        ASSERT_NE(nullptr, language);
        EXPECT_EQ(19u, language->partCount);  // 0-1, the names 2-17, 18
        EXPECT_TRUE(holdsTextures(file.data(), member + 1));
    }
    // The card holds its animation at frame 40: the bands are in place there.
    KY_ANIM2D_NODE* band = kyAnim2DCreatePart(common, 0, 40);
    EXPECT_FLOAT_EQ(480, band->part->x);
    EXPECT_EQ(0, kyAnim2DIsEnd(band));
}

}  // namespace
