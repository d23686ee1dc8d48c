// What the program's steady frame draws, through the real entry under a private Xvfb: every
// draw of one frame is logged from GL as it is issued (gpu/gl_draw_log.h). No primitive may be
// drawn twice in a frame with the same programs, state, constants and vertices: an opaque box,
// panel or text drawn again gives the same pixels, so pictures cannot show it. And the frame's
// draws must be the ones tests/data/steady_frame_draws.txt lists, group by group, so that a
// draw added or dropped shows too. A running frame and a paused one are logged. Only the
// console (whose status line hands control to the test between frames) and the message box are
// test implementations.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/entry.h"
#include "e2e/test_paths.h"
#include "gpu/gl_draw_log.h"
#include "gpu/test_display.h"
#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "graphics/graphics_context.h"
#include "graphics/shader_programs.h"
#include "platform/console.h"
#include "platform/font_wrapper.h"
#include "platform/shader_compiler.h"
#include "services/app_state.h"
#include "unit/fakes/fakes.h"

namespace fs = std::filesystem;

namespace {
// Status lines (one each 50 ms of frames) before the first frame is logged, so that the frames
// of start-up are behind.
constexpr int SettleLines = 4;
// The whole run, on the test's own clock, after which the program is closed whatever happened.
constexpr auto Deadline = std::chrono::seconds(120);

GlDrawLog RunningFrame;
GlDrawLog PausedFrame;
enum class Step { Settling, LoggingRunning, Pausing, LoggingPaused, Closing };
Step Now = Step::Settling;
int Lines = 0;
std::chrono::steady_clock::time_point Started;

void PushKey(SDL_Keycode key, SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    event.key.windowID = window != nullptr ? SDL_GetWindowID(window) : 0;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

void PushClose() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    event.window.windowID = window != nullptr ? SDL_GetWindowID(window) : 0;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
}

// The log names draws by their programs: the text wrapper's, named from a string drawn out of
// sight (the frame after clears it), and the two of the pipeline. The frame ends with the plain
// program and the draw buffers bound, and so does this.
void NamePrograms() {
    DrawString(FontSet.courierFont, GraphicsContext.context, L"x", 10.0f, -100.0f, -100.0f,
               0x00000000, 0);
    NameCurrentGlProgram("text");
    RebindAfterText();
    BindShaderProgram(SceneProgram);
    NameCurrentGlProgram("scene");
    BindShaderProgram(PlainProgram);
    NameCurrentGlProgram("plain");
}

// Between two frames (the status line is written after the present).
void BetweenFrames() {
    ++Lines;
    if (std::chrono::steady_clock::now() - Started > Deadline) {
        StopGlDrawLog();
        Now = Step::Closing;
    }
    switch (Now) {
    case Step::Settling:
        if (Lines >= SettleLines) {
            NamePrograms();
            StartGlDrawLog(&RunningFrame);
            Now = Step::LoggingRunning;
        }
        break;
    case Step::LoggingRunning:
        if (RunningFrame.complete) {
            // Escape pauses in the frame that takes it; the frames after it draw the sheet.
            PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
            Now = Step::Pausing;
        }
        break;
    case Step::Pausing:
        if (GameState == Paused) {
            StartGlDrawLog(&PausedFrame);
            Now = Step::LoggingPaused;
        }
        break;
    case Step::LoggingPaused:
        if (PausedFrame.complete) {
            Now = Step::Closing;
        }
        break;
    case Step::Closing:
        break;
    }
    if (Now == Step::Closing) {
        PushClose();
    }
}

// A frame's draws as the data file writes them: one line a run of draws of one kind.
std::string Runs(const std::vector<std::string>& kinds) {
    std::ostringstream out;
    for (size_t i = 0; i < kinds.size();) {
        size_t n = 1;
        while (i + n < kinds.size() && kinds[i + n] == kinds[i]) {
            ++n;
        }
        out << n << " " << kinds[i] << "\n";
        i += n;
    }
    return out.str();
}

// The lists of tests/data/steady_frame_draws.txt: "[frame]" starts a frame's list, each line
// after it a group of draws ("6 scene triangles depth opaque"); '#' starts a comment.
std::map<std::string, std::vector<std::string>> ExpectedDraws() {
    std::ifstream file(SourceDirectory() + "/tests/data/steady_frame_draws.txt");
    std::map<std::string, std::vector<std::string>> frames;
    std::string frame;
    std::string line;
    while (std::getline(file, line)) {
        line = line.substr(0, line.find('#'));
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            frame = line.substr(1, line.find(']') - 1);
            frames[frame];
            continue;
        }
        std::istringstream words(line);
        int count = 0;
        words >> count;
        std::string kind;
        std::getline(words >> std::ws, kind);
        frames[frame].insert(frames[frame].end(), static_cast<size_t>(count), kind);
    }
    return frames;
}

// Each draw whose primitives were drawn before in the frame, with the same inputs.
std::string RepeatedPrimitives(const GlDrawLog& log) {
    std::map<std::string, size_t> drawn; // inputs and vertices -> the draw that drew it first
    std::ostringstream out;
    for (size_t i = 0; i < log.draws.size(); ++i) {
        const LoggedDraw& draw = log.draws[i];
        size_t repeated = 0;
        size_t first = 0;
        for (const std::string& primitive : draw.primitives) {
            const auto [at, added] = drawn.try_emplace(draw.inputs + primitive, i);
            if (!added && repeated++ == 0) {
                first = at->second;
            }
        }
        if (repeated > 0) {
            out << "draw " << i << " (" << draw.kind << "): " << repeated << " of "
                << draw.primitives.size() << " primitives drawn before, the first by draw " << first
                << "\n";
        }
    }
    return out.str();
}

TEST(FrameDraws, SteadyFramesDrawEachPrimitiveOnceInTheListedDraws) {
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "run through ctest, which names the source folder";
    const std::map<std::string, std::vector<std::string>> expected = ExpectedDraws();
    ASSERT_EQ(expected.count("running"), 1u);
    ASSERT_EQ(expected.count("paused"), 1u);
    ASSERT_TRUE(StartTestDisplay(1600, 900));
    PinTestFonts();
    const fs::path work = fs::path(::testing::TempDir()) / "velmora_frame_draws";
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(fs::path(source) / "Shaders", work / "Shaders", fs::copy_options::recursive);
    std::ofstream(work / "config.ini")
        << "[display]\nWindowWidth=1600\nWindowHeight=900\n[game]\nDebug=1\n";
    const fs::path previous = fs::current_path();
    fs::current_path(work);

    Started = std::chrono::steady_clock::now();
    const int exitCode = WinMain(nullptr, nullptr, "", ShowCommandNormal);
    ReleaseShaderCompiler(); // as the process entry does after the entry returns

    fs::current_path(previous);
    fs::remove_all(work);
    StopTestDisplay();
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(FakeMessageBox.shown.empty());

    struct Case {
        const char* frame;
        const GlDrawLog& log;
    };
    const Case cases[] = {{"running", RunningFrame}, {"paused", PausedFrame}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ASSERT_TRUE(c.log.complete) << "the frame was not logged to its end";
        EXPECT_EQ(c.log.failure, "");
        EXPECT_EQ(RepeatedPrimitives(c.log), "");
        std::vector<std::string> kinds;
        for (const LoggedDraw& draw : c.log.draws) {
            kinds.push_back(draw.kind);
        }
        EXPECT_EQ(Runs(kinds), Runs(expected.at(c.frame)));
    }
}
} // namespace

// The console of this test: the status line's last piece ends the frame.
bool OpenConsole() {
    return true;
}

Status WriteConsoleText(const wchar_t* text) {
    if (std::wstring(text) == L" (Y)") {
        BetweenFrames();
    }
    return 0;
}

void PlaceConsoleWindow(int32_t, int32_t) {}
