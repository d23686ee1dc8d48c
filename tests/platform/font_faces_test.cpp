// Which face draws a family, under font configurations of the test's own: an installed
// Liberation Mono draws "Courier" whatever else the machine offers for it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/sdl_gl/font_faces.h"

namespace {
constexpr const char* Liberation = "/usr/share/fonts/truetype/liberation2";
constexpr const char* DejaVu = "/usr/share/fonts/truetype/dejavu";

// A configuration with the given font folders, where family is bound to face as strongly as
// a machine's own configuration may bind it (as fonts-urw-base35 binds Courier).
std::string WriteConfig(const std::vector<const char*>& dirs, const char* family,
                        const char* face) {
    char path[] = "/tmp/velmora-fonts-XXXXXX";
    const int file = mkstemp(path);
    close(file);
    std::ofstream out(path);
    out << "<?xml version=\"1.0\"?>\n<fontconfig>\n";
    for (const char* dir : dirs) {
        out << "  <dir>" << dir << "</dir>\n";
    }
    out << "  <alias binding=\"same\"><family>" << family << "</family><prefer><family>" << face
        << "</family></prefer></alias>\n</fontconfig>\n";
    return path;
}

std::string FileName(const std::vector<char>& file) {
    const std::string path(file.data());
    return path.substr(path.find_last_of('/') + 1);
}

TEST(FontFaces, LiberationMonoDrawsCourierWhenInstalledOtherwiseFontconfigChooses) {
    struct Case {
        std::vector<const char*> dirs;
        const char* aliasFamily;
        const char* aliasFace;
        const wchar_t* family;
        const char* expected;
    };
    const Case cases[] = {
        {{Liberation, DejaVu},
         "Courier",
         "DejaVu Sans Mono",
         L"Courier",
         "LiberationMono-Regular.ttf"},
        {{Liberation, DejaVu},
         "Courier New",
         "DejaVu Sans Mono",
         L"Courier New",
         "LiberationMono-Regular.ttf"},
        // Without Liberation Mono the machine's choice stands.
        {{DejaVu}, "Courier", "DejaVu Sans Mono", L"Courier", "DejaVuSansMono.ttf"},
        // The preference is for the fixed-pitch families only.
        {{Liberation, DejaVu}, "Arial", "DejaVu Sans", L"Arial", "DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aliasFamily << " -> " << c.aliasFace << " with "
                                        << c.dirs.size() << " folders");
        const std::string config = WriteConfig(c.dirs, c.aliasFamily, c.aliasFace);
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
        FcConfig* fonts = FcInitLoadConfigAndFonts();
        ASSERT_NE(fonts, nullptr);
        std::vector<char> file;
        int index = -1;
        EXPECT_EQ(FindFaceFile(fonts, c.family, &file, &index), StatusOk);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(FileName(file), c.expected);
        EXPECT_EQ(index, 0);
        FcConfigDestroy(fonts);
        unsetenv("FONTCONFIG_FILE");
        std::remove(config.c_str());
    }
}
} // namespace
