#include <gtest/gtest.h>

#include "platform/win32/windows.h"

namespace {

struct AsciiCase {
    UINT vk;
    bool shift, ctrl, caps, alt;
    int expected;  // 0: no character
};

const AsciiCase asciiCases[] = {
    {'A', false, false, false, false, 'a'},      {'A', true, false, false, false, 'A'},
    {'A', false, false, true, false, 'A'},       {'A', true, false, true, false, 'a'},
    {'C', false, true, false, false, 3},         {'1', false, false, false, false, '1'},
    {'1', true, false, false, false, '!'},       {VK_RETURN, false, false, false, false, 13},
    {VK_RETURN, false, false, false, true, 13},  // Alt+Enter still gives Enter
    {VK_ESCAPE, false, false, false, false, 27}, {VK_SPACE, false, false, false, false, ' '},
    {VK_OEM_2, true, false, false, false, '?'},  {VK_NUMPAD0 + 7, false, false, false, false, '7'},
    {VK_F1, false, false, false, false, 0},      {VK_MENU, false, false, false, true, 0},
    {VK_LEFT, false, false, false, false, 0},
};

class ToAsciiTable : public ::testing::TestWithParam<AsciiCase> {};

TEST_P(ToAsciiTable, UsLayout) {
    const AsciiCase& c = GetParam();
    BYTE state[256] = {};
    if (c.shift)
        state[VK_SHIFT] = 0x80;
    if (c.ctrl)
        state[VK_CONTROL] = 0x80;
    if (c.caps)
        state[VK_CAPITAL] = 0x01;
    if (c.alt)
        state[VK_MENU] = 0x80;
    WORD ch = 0xFFFF;
    const int n = ToAscii(c.vk, 0, state, &ch, 0);
    if (c.expected == 0) {
        EXPECT_EQ(n, 0);
    } else {
        EXPECT_EQ(n, 1);
        EXPECT_EQ(ch, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, ToAsciiTable, ::testing::ValuesIn(asciiCases));

TEST(AdjustWindowRect, FrameByStyle) {
    struct Case {
        DWORD style;
        RECT expected;
    };
    const Case cases[] = {
        // Caption and fixed border (the program's window).
        {WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, {-3, -26, 1283, 723}},
        {WS_OVERLAPPEDWINDOW, {-8, -31, 1288, 728}},
        {WS_POPUP, {0, 0, 1280, 720}},
    };
    for (const Case& c : cases) {
        RECT r = {0, 0, 1280, 720};
        ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, FALSE, 0));
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

}  // namespace
