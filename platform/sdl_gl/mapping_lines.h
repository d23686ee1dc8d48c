#pragma once
// The lines of a controller-mapping file that SDL is given: those its own file reader would
// take (a "platform:" field naming this platform, without regard to case), the last line of
// each controller (a later line replaces an earlier one, as in SDL), for at most limit
// controllers, in the order they first appear. One pass, whatever the file's size.
#include <cstddef>
#include <string_view>
#include <vector>

std::vector<std::string_view> SelectMappingLines(std::string_view text, std::string_view platform,
                                                 size_t limit);
