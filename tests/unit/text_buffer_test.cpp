#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "graphics/fonts.h"

namespace {
TEST(TextBuffer, HoldsATextThatFits) {
    FormatTextBuffer(L"%.3f", -12.5);
    EXPECT_STREQ(TextBuffer, L"-12.500");
    const std::wstring longest(63, L'7');
    FormatTextBuffer(L"%ls", longest.c_str());
    EXPECT_EQ(std::wstring(TextBuffer), longest);
}

TEST(TextBuffer, CutsALongerTextTo63Characters) {
    // The largest float printed in full (43 characters) fits; a double of 1e80 does not.
    FormatTextBuffer(L"%.3f", 1e80);
    EXPECT_EQ(std::wcslen(TextBuffer), 63u);
    EXPECT_EQ(std::wstring(TextBuffer, 3), L"100");
    const std::wstring tooLong(64, L'x');
    FormatTextBuffer(L"[%ls]", tooLong.c_str());
    EXPECT_EQ(std::wstring(TextBuffer), L"[" + std::wstring(62, L'x'));
}
} // namespace
