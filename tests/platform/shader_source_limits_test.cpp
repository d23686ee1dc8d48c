// The checks a shader source passes before the compiler sees it: how deep its brackets nest,
// and how far its macros would expand.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl_gl/shader_source_limits.h"

namespace {
TEST(ShaderSourceLimits, NestingCountsBracketsOutsideComments) {
    const struct {
        std::string text;
        int depth;
    } cases[] = {
        {"", 0},           {"float4 main() : SV_Target { return float4(1, 0, 0, 1); }", 2},
        {"a[b[c(d)]]", 3}, {"// (((((\n(x) /* [[[[ */", 1},
        {")))(", 1},       {std::string(5000, '(') + std::string(5000, ')'), 5000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NestingDepth(c.text), c.depth) << c.text.substr(0, 60);
    }
}

TEST(ShaderSourceLimits, MacroExpansionIsEstimatedFromAbove) {
    // Cap is 2^40; the last two cases expect the estimate clipped to it.
    constexpr uint64_t Cap = uint64_t{1} << 40;
    const struct {
        const char* what;
        std::string text;
        uint64_t atLeast;
        uint64_t atMost;
    } cases[] = {
        {"no macros", "float4 main() : SV_Target { return 1; }", 11, 11},
        {"an object-like macro", "#define RED float4(1, 0, 0, 1)\nreturn RED;", 12, 12},
        {"a function-like macro repeating its argument", "#define TWICE(x) x + x\nTWICE(a b);", 6,
         6},
        {"a name followed by no arguments", "#define F(x) x x\nF;", 2, 2},
        {"a macro naming itself", "#define X X X\nX;", 2, 3},
        {"a continued definition", "#define F(x) x \\\n x x\nF(y)", 3, 3},
        {"quadrupling four levels deep",
         "#define A(x) x x x x\n#define B(x) A(A(A(A(x))))\n#define C(x) B(B(B(B(x))))\n"
         "#define D(x) C(C(C(C(x))))\nreturn D(D(D(1)));",
         Cap, Cap},
        {"a chain of doubling object-like macros",
         [] {
             // Each M i expands to two copies of M i-1, so M60 stands for 2^60 tokens, far past
             // Cap.
             std::string text = "#define M0 t\n";
             for (int i = 1; i <= 60; ++i) {
                 text += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " M" +
                         std::to_string(i - 1) + "\n";
             }
             return text + "M60";
         }(),
         Cap, Cap},
    };
    for (const auto& c : cases) {
        // The second argument is the ceiling the estimate may not pass.
        const uint64_t estimate = ExpandedTokenEstimate(c.text, Cap);
        EXPECT_GE(estimate, c.atLeast) << c.what;
        EXPECT_LE(estimate, c.atMost) << c.what;
    }
}
} // namespace
