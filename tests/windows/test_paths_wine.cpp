// Where the Windows build's tests find their files under Wine: the paths come from the
// environment ctest gives them (Wine maps the Unix paths). The glyphs are those of the Wine
// prefix's own fonts, which come with Wine itself, so there is nothing to pin.
#include "e2e/test_paths.h"

#include <cstdlib>
#include <filesystem>

std::string SourceDirectory() {
    const char* dir = std::getenv("VELMORA_SOURCE_DIR");
    return dir != nullptr ? dir : ".";
}

void PinTestFonts() {}

std::string ArtifactPath(const std::string& name) {
    const char* dir = std::getenv("VELMORA_ARTIFACT_DIR");
    const std::filesystem::path folder = dir != nullptr ? dir : "test-artifacts";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return (folder / name).string();
}
