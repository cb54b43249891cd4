/*
 * Drives the matrix stack through its bounds: popping at the base, pushing when full, and a
 * capacity of one. The caller supplies the matrices, and zuInitMatrixStack has to bind them to the
 * stack before any other call. Depth counts the levels above the base, so a stack of capacity n
 * takes n - 1 pushes and its top is storage[depth]. The tests look at the storage directly to see
 * which level a call has written.
 */
#include "library/zu/zu_mstack.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Compares bytes, so even a -0.0 in place of 0.0 counts as different.
bool isIdentity(const ZUS_MATRIX& m) {
    ZUS_MATRIX id;
    zuMakeUnitMatrix(&id);
    return std::memcmp(&m, &id, sizeof m) == 0;
}

ZUS_MATRIX translation(float x) {
    ZUS_MATRIX m;
    zuMakeTranslateMatrix(&m, x, 0.0f, 0.0f);
    return m;
}

}  // namespace

TEST(ZuMatrixStack, InitGivesIdentityAndPopAtTheBaseDoesNothing) {
    ZUS_MATRIX storage[4];
    // Filled with junk first, so the identity in storage[0] can come only from the initialisation.
    std::memset(storage, 0xCD, sizeof storage);
    ZUS_MATRIX_STACK stack;
    ZUS_MATRIX* top = zuInitMatrixStack(&stack, storage, 4);
    EXPECT_EQ(top, &storage[0]);
    EXPECT_EQ(stack.capacity, 4u);
    EXPECT_EQ(stack.depth, 0u);
    EXPECT_TRUE(isIdentity(storage[0]));

    EXPECT_EQ(zuPopMatrix(&stack), &stack);
    EXPECT_EQ(stack.depth, 0u);
    EXPECT_EQ(zuGetMatrixStackTop(&stack), &storage[0]);
    EXPECT_TRUE(isIdentity(*zuGetMatrixStackTop(&stack)));
}

TEST(ZuMatrixStack, PushDuplicatesOrCopiesAndPopReturnsToTheLevelBelow) {
    ZUS_MATRIX storage[4];
    ZUS_MATRIX_STACK stack;
    zuInitMatrixStack(&stack, storage, 4);
    const ZUS_MATRIX base = translation(5.0f);
    zuSetMatrixStackTop(&stack, &base);

    zuPushMatrix(&stack, nullptr);  // duplicates the top
    EXPECT_EQ(stack.depth, 1u);
    EXPECT_EQ(zuGetMatrixStackTop(&stack), &storage[1]);
    EXPECT_EQ(std::memcmp(&storage[1], &base, sizeof base), 0);
    zuGetMatrixStackTop(&stack)->m[3][0] = 9.0f;  // changing the new top...
    EXPECT_EQ(storage[0].m[3][0], 5.0f);          // ...leaves the level below

    const ZUS_MATRIX given = translation(7.0f);
    zuPushMatrix(&stack, &given);
    EXPECT_EQ(stack.depth, 2u);
    // A given matrix is copied, not multiplied with the top: 9 and 7 would have combined to 16.
    EXPECT_EQ(zuGetMatrixStackTop(&stack)->m[3][0], 7.0f);

    zuPopMatrix(&stack);
    zuPopMatrix(&stack);
    EXPECT_EQ(stack.depth, 0u);
    EXPECT_EQ(std::memcmp(zuGetMatrixStackTop(&stack), &base, sizeof base), 0);

    zuPushMatrix(&stack, nullptr);
    // Reset drops the pushed level and also overwrites the base, which still held the translation
    // by 5.
    EXPECT_TRUE(isIdentity(*zuResetMatrixStack(&stack)));
    EXPECT_EQ(stack.depth, 0u);
    EXPECT_EQ(stack.top, &storage[0]);
}

TEST(ZuMatrixStack, FullStackSkipsPushesSilently) {
    ZUS_MATRIX storage[33];  // one guard level beyond the capacity
    std::memset(&storage[32], 0xAB, sizeof storage[32]);
    const ZUS_MATRIX guard = storage[32];
    ZUS_MATRIX_STACK stack;
    zuInitMatrixStack(&stack, storage, 32);
    // With the base, 31 pushes fill the 32 levels.
    for (int i = 1; i <= 31; ++i) {
        const ZUS_MATRIX level = translation(static_cast<float>(i));
        zuPushMatrix(&stack, &level);
        ASSERT_EQ(stack.depth, static_cast<uint32_t>(i));
    }
    EXPECT_EQ(stack.top, &storage[31]);

    const ZUS_MATRIX extra = translation(100.0f);
    zuPushMatrix(&stack, &extra);  // the 32nd push
    zuPushMatrix(&stack, nullptr);
    EXPECT_EQ(stack.depth, 31u);
    EXPECT_EQ(stack.top, &storage[31]);
    EXPECT_EQ(storage[31].m[3][0], 31.0f);
    EXPECT_EQ(std::memcmp(&storage[32], &guard, sizeof guard), 0);

    // A caller that keeps pushing keeps writing into the top level.
    zuSetMatrixStackTop(&stack, &extra);
    // The skipped pushes added no level, so this write replaces the matrix of the 31st push.
    EXPECT_EQ(storage[31].m[3][0], 100.0f);
}

TEST(ZuMatrixStack, CapacityOneHoldsOnlyTheBase) {
    ZUS_MATRIX storage[1];
    ZUS_MATRIX_STACK stack;
    zuInitMatrixStack(&stack, storage, 1);
    zuPushMatrix(&stack, nullptr);
    EXPECT_EQ(stack.depth, 0u);
    EXPECT_EQ(stack.top, &storage[0]);
}
