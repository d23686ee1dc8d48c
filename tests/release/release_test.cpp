// What scripts/release writes, as a user gets it: the Linux archive unpacked in a fresh folder
// and run there, the Windows archive unpacked and run under Wine, and the installed package
// started through its launcher. Each run shows its window on an X server of the test's own
// and ends with code 0 when the window is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"

namespace fs = std::filesystem;

namespace {
// Wine's start-up (its server, the prefix, the graphics driver) comes before the program's own.
constexpr int StartTimeoutMs = 60000;

std::string ReleaseDir() {
    const char* dir = std::getenv("VELMORA_RELEASE_DIR");
    return dir != nullptr ? dir : "";
}

// The one file of the release folder whose name matches; empty (and a failure) otherwise.
std::string ReleaseFile(const std::string& pattern) {
    const std::regex name(pattern);
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(ReleaseDir())) {
        if (std::regex_match(entry.path().filename().string(), name)) {
            found.push_back(entry.path().string());
        }
    }
    EXPECT_EQ(found.size(), 1u) << "files matching " << pattern << " in " << ReleaseDir();
    return found.size() == 1 ? found[0] : std::string();
}

// The build's version, from the Linux archive's name.
std::string ReleaseVersion() {
    const std::string archive =
        fs::path(ReleaseFile(R"(velmora-.+-linux-x64\.tar\.gz)")).filename();
    const std::string prefix = "velmora-";
    const std::string suffix = "-linux-x64.tar.gz";
    return archive.size() > prefix.size() + suffix.size()
               ? archive.substr(prefix.size(), archive.size() - prefix.size() - suffix.size())
               : std::string();
}

// Runs a shell command; its standard output, and whether it exited with 0.
bool RunCommand(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return false;
    }
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        text.append(buffer, n);
    }
    const int status = pclose(pipe);
    if (output != nullptr) {
        *output = text;
    }
    return status == 0;
}

// A fresh folder with the archive unpacked in it; the path of the folder the archive holds.
std::string Unpack(const std::string& archive, const std::string& folderName) {
    const std::string into = MakeWorkDir("", false);
    std::remove((into + "/config.ini").c_str());
    EXPECT_TRUE(RunCommand("cd '" + into + "' && '" VELMORA_CMAKE "' -E tar xf '" + archive + "'"))
        << archive;
    return into + "/" + folderName;
}

// Turns the debug console on in a shipped config.ini, where the key is shown at its default
// and commented out, so that the run logs its start-up and frames.
void EnableDebugLog(const std::string& configPath) {
    std::string text = ReadFile(configPath);
    const std::string shipped = ";Debug=0";
    const size_t at = text.find(shipped);
    ASSERT_NE(at, std::string::npos) << configPath << " has no " << shipped << ":\n" << text;
    text.replace(at, shipped.size(), "Debug=1");
    std::ofstream(configPath, std::ios::binary) << text;
}

// Waits for the window and its first frame, checks the window is the expected size, closes it
// as a window manager does and expects the program to end with code 0.
struct RunExpectation {
    int width;
    int height;
    const char* startLog;    // in the log once the loop runs; null without a log
    const char* shutdownLog; // in the log after the window closed; null without a log
    bool framed;             // Wine draws a frame around the picture: the window is larger
};

void ShowAndClose(VelmoraProcess& process, Display* display, const RunExpectation& expected) {
    const Window window = WaitForWindow(display, "Velmora", StartTimeoutMs);
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    if (expected.startLog != nullptr) {
        const std::string log = WaitForLog(process, expected.startLog, StartTimeoutMs);
        ASSERT_NE(log.find(expected.startLog), std::string::npos) << log;
        // A status line follows each frame.
        EXPECT_NE(WaitForLog(process, "(Y)", StartTimeoutMs).find("(Y)"), std::string::npos);
    } else {
        ASSERT_TRUE(WaitUntilDrawn(display, window, StartTimeoutMs)) << "no frame was drawn";
    }
    const WindowGeometry geometry = GetWindowGeometry(display, window);
    if (expected.framed) {
        EXPECT_GT(geometry.width, expected.width);
        EXPECT_GT(geometry.height, expected.height);
    } else {
        EXPECT_EQ(geometry.width, expected.width);
        EXPECT_EQ(geometry.height, expected.height);
    }
    RequestWindowClose(display, window);
    ASSERT_TRUE(WaitForExit(process, 20000)) << "the program did not end after closing";
    EXPECT_EQ(process.exitCode, 0) << ReadFile(process.stderrPath);
    if (expected.shutdownLog != nullptr) {
        const std::string log = ReadFile(process.stdoutPath);
        EXPECT_NE(log.find(expected.shutdownLog), std::string::npos) << log;
    }
}

class Release : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(ReleaseDir().empty()) << "VELMORA_RELEASE_DIR names no folder";
        PinTestFonts();
        ASSERT_TRUE(StartXvfb(server)) << "Xvfb did not start";
    }
    void TearDown() override {
        if (process.pid > 0) {
            WaitForExit(process, 0);
        }
        StopXvfb(server);
        unsetenv("VELMORA_BINARY");
        unsetenv("VELMORA_LAUNCHER");
    }
    XvfbServer server;
    VelmoraProcess process;
};

// The archive's folder holds the program, the source tree's shaders and default settings, and a
// README.txt of this version.
void ExpectReleaseFolder(const std::string& folder, const std::string& program) {
    EXPECT_TRUE(fs::is_regular_file(folder + "/" + program)) << folder;
    for (const auto& entry : fs::directory_iterator(SourceDirectory() + "/Shaders")) {
        const fs::path shipped = fs::path(folder) / "Shaders" / entry.path().filename();
        EXPECT_TRUE(fs::is_regular_file(shipped)) << shipped;
    }
    std::string config = ReadFile(folder + "/config.ini");
    config.erase(std::remove(config.begin(), config.end(), '\r'), config.end());
    EXPECT_EQ(config, ReadFile(SourceDirectory() + "/config.ini"));
    EXPECT_NE(ReadFile(folder + "/README.txt").find(ReleaseVersion()), std::string::npos);
}

TEST_F(Release, LinuxArchiveRunsWhereItIsUnpacked) {
    const std::string folderName = "velmora-" + ReleaseVersion() + "-linux-x64";
    const std::string archive = ReleaseDir() + "/" + folderName + ".tar.gz";
    ASSERT_TRUE(fs::is_regular_file(archive)) << archive;
    const std::string folder = Unpack(archive, folderName);
    ExpectReleaseFolder(folder, "velmora");
    EXPECT_NE(fs::status(folder + "/velmora").permissions() & fs::perms::owner_exec,
              fs::perms::none);

    EnableDebugLog(folder + "/config.ini");
    setenv("VELMORA_BINARY", (folder + "/velmora").c_str(), 1);
    ASSERT_TRUE(StartVelmora(process, &server, folder));
    ShowAndClose(process, server.display,
                 {800, 600, "Loading shaders... done\n", "Main loop terminated!\n", false});
}

// The version resource of a Windows program: FILEVERSION's four numbers, and the
// ProductVersion string.
struct VersionResource {
    unsigned numbers[4] = {};
    std::string productVersion;
};

VersionResource ReadVersionResource(const std::string& bytes) {
    VersionResource resource;
    // VS_FIXEDFILEINFO starts with its signature, then the structure's version, then the file
    // version as two 32-bit words of two 16-bit numbers each, most significant first.
    const std::string signature("\xBD\x04\xEF\xFE", 4);
    const size_t fixed = bytes.find(signature);
    if (fixed != std::string::npos && fixed + 16 <= bytes.size()) {
        const auto word = [&](size_t at) {
            unsigned value = 0;
            for (int i = 3; i >= 0; --i) {
                value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
            }
            return value;
        };
        const unsigned high = word(fixed + 8);
        const unsigned low = word(fixed + 12);
        resource.numbers[0] = high >> 16;
        resource.numbers[1] = high & 0xFFFF;
        resource.numbers[2] = low >> 16;
        resource.numbers[3] = low & 0xFFFF;
    }
    // A string's key and value are UTF-16 with a terminating zero, the value aligned to 32 bits.
    std::string key;
    for (const char c : std::string("ProductVersion")) {
        key += c;
        key += '\0';
    }
    key += std::string(2, '\0');
    size_t at = bytes.find(key);
    if (at != std::string::npos) {
        at += key.size();
        while (at % 4 != 0) {
            ++at;
        }
        for (; at + 1 < bytes.size() && (bytes[at] != '\0' || bytes[at + 1] != '\0'); at += 2) {
            resource.productVersion += bytes[at];
        }
    }
    return resource;
}

// The DLLs a Windows program imports, as the linker's dump names them.
std::set<std::string> ImportedLibraries(const std::string& program) {
    std::string dump;
    EXPECT_TRUE(RunCommand("x86_64-w64-mingw32-objdump -p '" + program + "'", &dump));
    std::set<std::string> names;
    const std::regex line(R"(DLL Name: (\S+))");
    for (std::sregex_iterator it(dump.begin(), dump.end(), line), end; it != end; ++it) {
        std::string name = (*it)[1];
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        names.insert(name);
    }
    return names;
}

TEST_F(Release, WindowsArchiveRunsUnderWineWhereItIsUnpacked) {
    const std::string version = ReleaseVersion();
    const std::string folderName = "velmora-" + version + "-windows-x64";
    const std::string archive = ReleaseDir() + "/" + folderName + ".zip";
    ASSERT_TRUE(fs::is_regular_file(archive)) << archive;
    const std::string folder = Unpack(archive, folderName);
    ExpectReleaseFolder(folder, "velmora.exe");
    const std::string program = folder + "/velmora.exe";

    // The version a user sees in the file's properties.
    const VersionResource resource = ReadVersionResource(ReadFile(program));
    unsigned release[3] = {};
    ASSERT_EQ(
        std::sscanf(VELMORA_RELEASE_NUMBERS, "%u.%u.%u", &release[0], &release[1], &release[2]), 3);
    EXPECT_EQ(resource.numbers[0], release[0]);
    EXPECT_EQ(resource.numbers[1], release[1]);
    EXPECT_EQ(resource.numbers[2], release[2]);
    EXPECT_EQ(resource.numbers[3], 0u);
    EXPECT_EQ(resource.productVersion, version);

    // Double-clicked on a Windows machine it finds no DLL beside it: it may import only the
    // system's own.
    const std::set<std::string> system = {
        "kernel32.dll", "user32.dll",         "gdi32.dll",  "advapi32.dll",
        "shell32.dll",  "ole32.dll",          "msvcrt.dll", "d3d11.dll",
        "dxgi.dll",     "d3dcompiler_47.dll", "psapi.dll",  "shlwapi.dll",
        "winmm.dll",    "ntdll.dll",          "bcrypt.dll", "version.dll"};
    const std::set<std::string> imported = ImportedLibraries(program);
    EXPECT_FALSE(imported.empty());
    for (const std::string& name : imported) {
        EXPECT_TRUE(system.count(name) == 1 || name.rfind("api-ms-win-", 0) == 0)
            << program << " imports " << name << ", which Windows does not have";
    }

    EnableDebugLog(folder + "/config.ini");
    setenv("VELMORA_BINARY", program.c_str(), 1);
    setenv("VELMORA_LAUNCHER", VELMORA_RUN_UNDER_WINE, 1);
    ASSERT_TRUE(StartVelmora(process, &server, folder));
    ShowAndClose(process, server.display,
                 {800, 600, "Loading shaders... done\n",
                  "Main loop terminated!\nCleaning D3D11... done\n", true});
}

// The installed package (installed around this case by tests/release/with-package): the
// launcher on PATH runs the program in the user's own folder, whatever folder it was started
// from.
class Package : public Release {};

// The package that installed a file, by the path given or the one it resolves to (with usr
// merged, a package may have installed /usr/lib/x/libm.so.6 as /lib/x/libm.so.6); empty when
// none did.
std::string OwningPackage(const std::string& path) {
    const std::string resolved = fs::canonical(path).string();
    const std::string candidates[] = {path, resolved,
                                      resolved.rfind("/usr/", 0) == 0 ? resolved.substr(4) : ""};
    for (const std::string& candidate : candidates) {
        std::string owner;
        if (!candidate.empty() &&
            RunCommand("dpkg-query -S '" + candidate + "' 2>/dev/null", &owner)) {
            return owner.substr(0, owner.find_first_of(":,"));
        }
    }
    return {};
}

// The libraries the program names itself (not those they pull in), by soname.
std::set<std::string> NeededLibraries(const std::string& program) {
    std::string dump;
    EXPECT_TRUE(RunCommand("objdump -p '" + program + "'", &dump));
    std::set<std::string> names;
    const std::regex line(R"(NEEDED\s+(\S+))");
    for (std::sregex_iterator it(dump.begin(), dump.end(), line), end; it != end; ++it) {
        names.insert((*it)[1]);
    }
    return names;
}

TEST_F(Package, DependsNamesThePackagesOfTheProgramsLibraries) {
    std::string depends;
    ASSERT_TRUE(RunCommand("dpkg-query -W -f '${Depends}' velmora", &depends));
    std::set<std::string> listed;
    const std::regex entry(R"(([a-z0-9][a-z0-9.+-]+)( \([^)]*\))?(, |$))");
    for (std::sregex_iterator it(depends.begin(), depends.end(), entry), end; it != end; ++it) {
        listed.insert((*it)[1]);
        EXPECT_EQ(std::string((*it)[1]).find("-dev"), std::string::npos)
            << "a build package among the run packages: " << depends;
    }
    // Each library the program names comes from a package that Depends lists, and Depends
    // lists nothing else but what the program loads while it runs: OpenGL and EGL through
    // libglvnd with Mesa's drivers, and the fonts of its text.
    std::set<std::string> expected = {"libgl1",       "libglx-mesa0",    "libegl1",
                                      "libegl-mesa0", "libgl1-mesa-dri", "fonts-liberation2"};
    const std::string program = "/usr/lib/velmora/velmora";
    const std::set<std::string> needed = NeededLibraries(program);
    EXPECT_FALSE(needed.empty());
    std::string libraries;
    ASSERT_TRUE(RunCommand("ldd '" + program + "'", &libraries));
    for (const std::string& soname : needed) {
        const std::regex resolved(std::regex_replace(soname, std::regex(R"([.+])"), R"(\$&)") +
                                  R"( => (/\S+) \()");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(libraries, match, resolved)) << soname << " not found";
        const std::string owner = OwningPackage(match[1]);
        EXPECT_EQ(listed.count(owner), 1u)
            << soname << " is in " << owner << ", not in " << depends;
        expected.insert(owner);
    }
    EXPECT_EQ(listed, expected) << depends;
    // The menu entry starts the launcher on PATH with the installed icon.
    const std::string entryText = ReadFile("/usr/share/applications/velmora.desktop");
    EXPECT_NE(entryText.find("\nExec=velmora\n"), std::string::npos) << entryText;
    EXPECT_NE(entryText.find("\nIcon=velmora\n"), std::string::npos) << entryText;
    EXPECT_TRUE(fs::is_regular_file("/usr/share/icons/hicolor/scalable/apps/velmora.svg"));
    std::string onPath;
    EXPECT_TRUE(RunCommand("command -v velmora", &onPath));
    EXPECT_EQ(onPath, "/usr/bin/velmora\n");
}

TEST_F(Package, LauncherRunsTheProgramInTheUsersOwnFolder) {
    // A user without a settings folder yet, starting it from a folder that holds other settings.
    const std::string home = MakeWorkDir("", false);
    const std::string userFolder = home + "/config/velmora";
    const std::string startFolder =
        MakeWorkDir("[display]\nWindowWidth=500\n[game]\nDebug=1\n", false);
    setenv("VELMORA_BINARY", "/usr/bin/velmora", 1);
    process.environment = {"XDG_CONFIG_HOME=" + home + "/config", "HOME=" + home};

    // The first start copies the default settings and links the shaders.
    ASSERT_TRUE(StartVelmora(process, &server, startFolder));
    ShowAndClose(process, server.display, {800, 600, nullptr, nullptr, false});
    EXPECT_EQ(ReadFile(userFolder + "/config.ini"), ReadFile("/usr/lib/velmora/config.ini"));
    EXPECT_TRUE(fs::is_symlink(userFolder + "/Shaders"));
    EXPECT_TRUE(fs::is_regular_file(userFolder + "/Shaders/main.hlsl"));

    // Later starts read the user's own settings, which stay as the user wrote them; a journal
    // named by a relative path goes to the folder it was started from.
    const std::string userConfig =
        "[display]\nWindowWidth=640\nWindowHeight=400\n[game]\nDebug=1\n";
    std::ofstream(userFolder + "/config.ini") << userConfig;
    process.environment.push_back("VELMORA_RECORD=bug.vjl");
    ASSERT_TRUE(StartVelmora(process, &server, startFolder));
    ShowAndClose(process, server.display,
                 {640, 400, "Loading shaders... done\n", "Main loop terminated!\n", false});
    EXPECT_EQ(ReadFile(userFolder + "/config.ini"), userConfig);
    EXPECT_TRUE(fs::is_regular_file(startFolder + "/bug.vjl"));
    EXPECT_FALSE(fs::exists(userFolder + "/bug.vjl"));
}
} // namespace
