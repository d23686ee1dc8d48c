// The cost of one input report from SDL's event queue to the button states, against a floor of
// SDL's queue alone (an event that carries no report), and of the four controller polls that
// each HID report costs. SDL runs with its dummy video driver and a virtual controller.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "input/controller_poll.h"
#include "input/input_tables.h"
#include "input/raw_input_handler.h"
#include "platform/raw_input.h"
#include "platform/sdl_gl/sdl_video.h"

namespace {
bool Ready = false;

void Setup() {
    if (Ready) {
        return;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EnsureSdlVideo();
    BuildInputTables();
    SetBinding(ActionBindings.kForward, 0x57, "W");
    for (uint8_t i = 0; i < 4; ++i) {
        BuildControllerSlot(ControllerSlots[i]);
        ControllerSlots[i].index = i;
    }
    const RawInputDevice devices[3] = {
        {RawUsagePageGenericDesktop, RawUsageMouse, RawDeviceNoLegacy, nullptr},
        {RawUsagePageGenericDesktop, RawUsageKeyboard, 0, nullptr},
        {RawUsagePageGenericDesktop, RawUsageGamepad, 0, nullptr}};
    RegisterRawDevices(devices, 3, sizeof(RawInputDevice));
    Ready = true;
}

void Drain() {
    WindowMessage message;
    while (PeekWindowMessage(&message)) {
        if (message.message == WindowMessageInput) {
            HandleRawInput(message);
        }
    }
}

// The floor: an event through SDL's queue and the drain that carries no report.
void QueueOnly(benchmark::State& state) {
    Setup();
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    for (auto _ : state) {
        SDL_PushEvent(&event);
        Drain();
    }
}

void KeyReport(benchmark::State& state) {
    Setup();
    SDL_Event event{};
    event.key.keysym.scancode = SDL_SCANCODE_W;
    event.key.keysym.sym = SDLK_w;
    bool down = true;
    for (auto _ : state) {
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
        Drain();
        down = !down;
    }
    benchmark::DoNotOptimize(ActionBindings.kForward.state);
}

void MouseReport(benchmark::State& state) {
    Setup();
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = 1;
    for (auto _ : state) {
        SDL_PushEvent(&event);
        Drain();
    }
}

// What one HID report costs besides its trip through the queue: polling the four slots, one
// of them holding a controller.
void PollFourSlots(benchmark::State& state) {
    Setup();
    SDL_VirtualJoystickDesc desc;
    std::memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    Drain();
    for (auto _ : state) {
        for (ControllerSlot& slot : ControllerSlots) {
            PollController(slot);
        }
    }
    benchmark::DoNotOptimize(ControllerSlots[0].leftX.Delta);
    SDL_JoystickDetachVirtual(device);
    Drain();
}
} // namespace

BENCHMARK(QueueOnly);
BENCHMARK(KeyReport);
BENCHMARK(MouseReport);
BENCHMARK(PollFourSlots);
BENCHMARK_MAIN();
