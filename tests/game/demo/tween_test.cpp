// Tween controllers: the modifier lists of the screens' eases and clamps, the
// room they take in words, and the power curve against its closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/demo/dm_tween.h"

namespace {

struct Case {
    const char* name;
    std::function<void(dmTween*)> build;
    float from, to, t;
    float expected;
};

float powerOut(float t, int squarings) {  // 1 - (1 - t)^(2^n)
    float u = 1.0f - t;
    for (int i = 0; i < squarings; ++i)
        u = u * u;
    return 1.0f - u;
}

}  // namespace

TEST(Tween, ModifierListsReshapeTheProgress) {
    const Case cases[] = {
        {"empty is linear", [](dmTween*) {}, 10.0f, 20.0f, 0.3f, 13.0f},
        {"empty extrapolates", [](dmTween*) {}, 0.0f, 2.0f, 1.5f, 3.0f},
        // Power 1 at -1 gives -3; the clamp after it brings it back.
        {"a power alone leaves the range", [](dmTween* w) { w->Add(dmTweenPower(1.0f)); }, 0.0f,
         100.0f, -1.0f, -300.0f},
        {"a clamp after a power keeps the range",
         [](dmTween* w) {
             w->Add(dmTweenPower(1.0f));
             w->Add(dmTweenClamp());
         },
         0.0f, 100.0f, -1.0f, 0.0f},
        {"a clamp after a power keeps the range above",
         [](dmTween* w) {
             w->Add(dmTweenPower(-0.5f));
             w->Add(dmTweenClamp());
         },
         0.0f, 100.0f, 3.0f, 100.0f},
        // Clamped first to 1, the half power still reads the given 2 and
        // reaches 1.5: a clamp before a power clamps only its input.
        {"a clamp before a power clamps only the input",
         [](dmTween* w) {
             w->Add(dmTweenClamp());
             w->Add(dmTweenPower(0.5f));
         },
         0.0f, 10.0f, 2.0f, 15.0f},
        {"half a power at the middle", [](dmTween* w) { w->Add(dmTweenPower(0.5f)); }, 0.0f, 1.0f,
         0.5f, 0.625f},
        {"power 1 eases out", [](dmTween* w) { w->Add(dmTweenPower(1.0f)); }, 0.0f, 1.0f, 0.3f,
         powerOut(0.3f, 1)},
        {"power -1 eases in", [](dmTween* w) { w->Add(dmTweenPower(-1.0f)); }, 0.0f, 1.0f, 0.3f,
         0.3f * 0.3f},
        {"power 2 is the fourth power", [](dmTween* w) { w->Add(dmTweenPower(2.0f)); }, 0.0f, 1.0f,
         0.3f, powerOut(0.3f, 2)},
        {"power 0 leaves it", [](dmTween* w) { w->Add(dmTweenPower(0.0f)); }, 0.0f, 1.0f, 0.3f,
         0.3f},
    };
    for (const Case& c : cases) {
        dmTween tween;
        c.build(&tween);
        EXPECT_NEAR(dmTweenEvaluate(&tween, c.from, c.to, c.t), c.expected, 1e-5f) << c.name;
    }
}

TEST(Tween, RoomIsCountedInWordsUpToFifteen) {
    dmTween tween;
    for (int i = 0; i < 4; ++i)
        tween.Add(dmTweenPower(0.0f));
    tween.Add(dmTweenClamp());
    EXPECT_EQ(tween.used, 9u);  // four powers and a clamp all fit
    // With the clamp last, a progress past the end is clamped: all five run.
    EXPECT_FLOAT_EQ(dmTweenEvaluate(&tween, 0.0f, 1.0f, 5.0f), 1.0f);
    for (int i = 0; i < 3; ++i)
        tween.Add(dmTweenPower(0.0f));
    EXPECT_EQ(tween.used, 15u);
    tween.Add(dmTweenClamp());  // a 16th word is refused, without a word
    tween.Add(dmTweenPower(1.0f));
    EXPECT_EQ(tween.used, 15u);
    EXPECT_FLOAT_EQ(dmTweenEvaluate(&tween, 0.0f, 1.0f, 0.5f), 0.5f);  // nothing else ran
    dmTweenClear(&tween);
    EXPECT_EQ(tween.used, 0u);
    EXPECT_FLOAT_EQ(dmTweenEvaluate(&tween, 0.0f, 1.0f, 5.0f), 5.0f);
}
