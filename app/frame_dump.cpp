/*
 * Writes, for each frame of a replay or a recording, a line describing the frame to a folder named
 * by the environment, and saves pictures of the listed frames there. OpenFrameDump reads the
 * environment, creates the folder and frames.txt, parses the frame list and sizes the pixel buffer
 * from the window settings. DumpFrame runs once a frame: it reads back the render target, hashes
 * it, writes the line and saves the picture when the frame is listed. CloseFrameDump saves a
 * recording's last frame and closes the file. All state lives in one file-local record; the first
 * read or write failure is reported on standard error and ends the dump.
 */
#include "app/frame_dump.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "graphics/graphics_context.h"
#include "input/input_state.h"
#include "services/app_state.h"
#include "services/cpu_usage_sampler.h"
#include "services/journal.h"
#include "services/png_writer.h"
#include "services/settings.h"
#include "simulation/camera.h"
#include "simulation/physics_world.h"

namespace {
// Numbers and ranges past this many are still parsed but dropped.
constexpr size_t MaxListedFrames = 64;

struct FrameDumpRecord {
    bool active = false;
    std::filesystem::path folder;
    std::FILE* lines = nullptr;
    std::vector<uint8_t> pixels; // the back buffer, made once
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t listedFirst[MaxListedFrames] = {}; // ranges of frames, both ends included
    uint64_t listedLast[MaxListedFrames] = {};
    size_t listedCount = 0;
    bool last = false;
    bool lastAtClose = false; // a recording: "last" is the frame in pixels when the dump closes
    uint64_t frame = 0;       // the frame in pixels
    bool failed = false;
};

FrameDumpRecord Dump;

// "12, 40-60 last": numbers, ranges of numbers and the word "last", separated by anything
// else; up to 64 numbers and ranges.
void ParseFrameList(const char* text) {
    // Each character either starts a number, starts the word "last", or is skipped as a separator;
    // "12, 40-60 last" gives the ranges 12-12 and 40-60 and sets last.
    for (const char* c = text; *c != '\0';) {
        if (*c >= '0' && *c <= '9') {
            char* end = nullptr;
            const unsigned long long first = std::strtoull(c, &end, 10);
            unsigned long long last = first;
            // A '-' not followed by a digit leaves a single number, and the '-' is then skipped as
            // a separator, so "7-x" lists frame 7 only.
            if (*end == '-' && end[1] >= '0' && end[1] <= '9') {
                last = std::strtoull(end + 1, &end, 10);
            }
            if (Dump.listedCount < MaxListedFrames) {
                Dump.listedFirst[Dump.listedCount] = first;
                Dump.listedLast[Dump.listedCount++] = last;
            }
            c = end;
        } else if (std::string_view(c).starts_with("last")) {
            Dump.last = true;
            c += 4;
        } else {
            ++c;
        }
    }
}

bool Listed(uint64_t frame) {
    // For "last", the frame numbered JournalReplayFrames() counts as listed; a recording's last
    // frame is saved by CloseFrameDump instead.
    if (Dump.last && frame == JournalReplayFrames()) {
        return true;
    }
    for (size_t i = 0; i < Dump.listedCount; ++i) {
        if (Dump.listedFirst[i] <= frame && frame <= Dump.listedLast[i]) {
            return true;
        }
    }
    return false;
}

uint64_t HashPixels(const std::vector<uint8_t>& pixels) {
    // FNV-1a over 64-bit words (the buffer is whole pixels, so a multiple of four bytes; a
    // last half word is taken with zeros), fast enough to run on every frame of a replay.
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t at = 0; at < pixels.size(); at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, pixels.data() + at, std::min<size_t>(8, pixels.size() - at));
        hash = (hash ^ word) * 0x100000001B3ull;
    }
    // The closing shift and xor are part of the hash, so changing them changes every hash in
    // frames.txt.
    return hash ^ (hash >> 29);
}

// A missing or null body reads as the origin, so the line keeps its columns; the translation is
// taken from the world matrix's fourth row.
Float3 BodyPosition(size_t index) {
    if (index >= PhysicsBodies.size() || PhysicsBodies[index] == nullptr) {
        return Float3{};
    }
    const Matrix4 world = BodyWorldMatrix(*PhysicsBodies[index]);
    return Float3{world.m[3][0], world.m[3][1], world.m[3][2]};
}

// After this DumpFrame returns at once, CloseFrameDump saves no last picture, and failed keeps it
// from also reporting the close of frames.txt.
void Fail(const char* what) {
    std::fprintf(stderr, "Velmora: the frame dump stopped: %s.\n", what);
    Dump.failed = true;
    Dump.active = false;
}

void SavePicture(uint64_t frame) {
    const std::filesystem::path file = Dump.folder / ("frame-" + std::to_string(frame) + ".png");
    std::FILE* stream = std::fopen(file.string().c_str(), "wb");
    bool written =
        stream != nullptr && WritePng(stream, Dump.pixels.data(), Dump.width, Dump.height);
    if (stream != nullptr) {
        // The stream is closed even when the PNG writer failed; the picture counts as written only
        // when both the writer and fclose succeed.
        written = std::fclose(stream) == 0 && written;
    }
    if (!written) {
        Fail("a picture could not be written");
    }
}
} // namespace

void OpenFrameDump() {
    const char* folder = std::getenv("VELMORA_DUMP");
    if (folder == nullptr || folder[0] == '\0') {
        return;
    }
    // The journal's frame numbers name the frames, so a dump needs a replay or a recording.
    if (!JournalReplaying() && !JournalRecording()) {
        std::fprintf(stderr, "Velmora: VELMORA_DUMP works with VELMORA_REPLAY or VELMORA_RECORD "
                             "only; no frames are dumped.\n");
        return;
    }
    Dump.folder = folder;
    std::error_code error;
    // A folder that cannot be made is caught by the failure to create frames.txt below.
    std::filesystem::create_directories(Dump.folder, error);
    Dump.lines = std::fopen((Dump.folder / "frames.txt").string().c_str(), "w");
    if (Dump.lines == nullptr) {
        std::fprintf(stderr, "Velmora: %s/frames.txt cannot be created; no frames are dumped.\n",
                     folder);
        return;
    }
    // Without this variable frames.txt is still written, but no picture is saved.
    if (const char* frames = std::getenv("VELMORA_DUMP_FRAMES")) {
        ParseFrameList(frames);
    }
    Dump.width = static_cast<uint32_t>(Settings.WindowWidth);
    Dump.height = static_cast<uint32_t>(Settings.WindowHeight);
    // Four bytes a pixel, allocated once and reused each frame; 1600 x 900 gives 5,760,000 bytes.
    Dump.pixels.resize(static_cast<size_t>(Dump.width) * Dump.height * 4);
    // Only a recording leaves its last frame to the close, since active means a replay or a
    // recording.
    Dump.lastAtClose = !JournalReplaying();
    Dump.active = true;
}

void DumpFrame() {
    if (!Dump.active) {
        return;
    }
    const uint64_t frame = JournalFrameNumber();
    // A negative result is a failed read-back.
    if (ReadRenderTargetPixels(GraphicsContext.context, GraphicsContext.renderTargetView, 0, 0,
                               Dump.width, Dump.height, Dump.pixels.data()) < 0) {
        Fail("the back buffer could not be read");
        return;
    }
    // Set only after a successful read, so it names the frame whose pixels the buffer holds when
    // CloseFrameDump saves it.
    Dump.frame = frame;
    const Float3 player = BodyPosition(PlayerBodyIndex);
    // Every tracked button's state, one digit each: keyboard, mouse, then the four controllers.
    char buttons[KeyboardKeys.size() + MouseButtons.size() +
                 GamepadSlotCount * ControllerButtonCount + 1];
    size_t n = 0;
    for (const KeyBinding* key : KeyboardKeys) {
        buttons[n++] = static_cast<char>('0' + key->state);
    }
    for (const KeyBinding* button : MouseButtons) {
        buttons[n++] = static_cast<char>('0' + button->state);
    }
    for (const ControllerSlot& slot : ControllerSlots) {
        for (const KeyBinding* button : slot.buttons) {
            // A slot button with no binding writes 0, so every line has the same number of digits.
            buttons[n++] = static_cast<char>('0' + (button != nullptr ? button->state : 0));
        }
    }
    buttons[n] = '\0';
    const Float3 high = BodyPosition(HighCubeBodyIndex);
    const Float3 low = BodyPosition(LowCubeBodyIndex);
    const Float3 middle = BodyPosition(MiddleCubeBodyIndex);
    // Nineteen fields in a fixed order; changing the order or a format makes the lines of
    // different builds differ on every frame.
    const int written = std::fprintf(
        Dump.lines,
        "%" PRIu64 " %016" PRIx64 " %.6f %.6f %.6f %.6f %.6f %s %s %.6f %.6f %.6f %.6f %.6f "
        "%.6f %.6f %.6f %.6f %d\n",
        frame, HashPixels(Dump.pixels), static_cast<double>(player.x),
        static_cast<double>(player.y), static_cast<double>(player.z),
        static_cast<double>(CameraOrbit.yaw), static_cast<double>(CameraOrbit.pitch),
        GameState == Paused ? "paused" : "running", buttons, static_cast<double>(high.x),
        static_cast<double>(high.y), static_cast<double>(high.z), static_cast<double>(low.x),
        static_cast<double>(low.y), static_cast<double>(low.z), static_cast<double>(middle.x),
        static_cast<double>(middle.y), static_cast<double>(middle.z), int{CpuUsage.Current()});
    if (written < 0) {
        Fail("frames.txt could not be written");
        return;
    }
    // The picture is saved after the line, so a listed frame has both.
    if (Listed(frame)) {
        SavePicture(frame);
    }
}

void CloseFrameDump() {
    // Dump.frame above 0 means a frame numbered above zero was read back; a frame already saved as
    // listed is not written again.
    if (Dump.active && Dump.last && Dump.lastAtClose && Dump.frame > 0 && !Listed(Dump.frame)) {
        SavePicture(Dump.frame);
    }
    if (Dump.lines != nullptr) {
        // The close flushes the buffered lines, so a write failure may only show up here.
        if (std::fclose(Dump.lines) != 0 && !Dump.failed) {
            std::fprintf(stderr, "Velmora: frames.txt could not be written whole.\n");
        }
        Dump.lines = nullptr;
    }
    // A later DumpFrame then does nothing, and a second close finds nothing to close.
    Dump.active = false;
}
