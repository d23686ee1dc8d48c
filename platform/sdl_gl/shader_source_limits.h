#pragma once
// Checks of a shader source before the compiler sees it. The compiler's parser recurses once
// for each level of brackets, and its preprocessor expands macros without a bound, so a small
// file can exhaust the stack or the memory: such sources are refused as failed compilations.
#include <cstddef>
#include <cstdint>
#include <string_view>

// The deepest nesting of (), [] and {} outside comments.
int NestingDepth(std::string_view text);
// How many tokens the text becomes after its macros are expanded, estimated from above for
// macros that repeat their arguments or one another (the way an expansion grows without
// bound); at most cap. Directives other than #define are passed over.
uint64_t ExpandedTokenEstimate(std::string_view text, uint64_t cap);
