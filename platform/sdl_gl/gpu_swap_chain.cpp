// The device's creation on the main window and the swap chain: the back buffer is the
// window's own framebuffer, drawn into directly, so a present only swaps.
#include "platform/gpu.h"
#include "platform/sdl_gl/gpu_objects.h"
#include "platform/sdl_gl/sdl_video.h"
#include "platform/sdl_gl/x11_errors.h"

#include <cerrno>
#include <ctime>
#include <new>

namespace {
constexpr uint64_t NanosecondsPerSecond = 1000000000;
constexpr uint32_t MaxSyncInterval = 4;
constexpr uint32_t FallbackRefreshHz = 60;

uint64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * NanosecondsPerSecond +
           static_cast<uint64_t>(now.tv_nsec);
}

// The refresh period of the display that shows the window.
uint64_t RefreshPeriodNs(SDL_Window* window) {
    uint32_t hertz = FallbackRefreshHz;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        hertz = static_cast<uint32_t>(mode.refresh_rate);
    }
    return NanosecondsPerSecond / hertz;
}

// Asks the driver to pace buffer swaps by the interval; true when it does.
bool DriverPaces(GpuSwapChain& swapChain, uint32_t interval) {
    if (swapChain.driverInterval != static_cast<int32_t>(interval)) {
        swapChain.driverInterval = static_cast<int32_t>(interval);
        swapChain.driverPaces = SDL_GL_SetSwapInterval(static_cast<int>(interval)) == 0;
    }
    return swapChain.driverPaces;
}

// Sleeps until the interval-th refresh of the display from now, counting refreshes on a
// steady beat from the swap chain's creation.
void WaitForRefresh(const GpuSwapChain& swapChain, uint32_t interval) {
    const uint64_t period = swapChain.refreshPeriodNs;
    const uint64_t elapsed = MonotonicNs() - swapChain.refreshOriginNs;
    const uint64_t refresh = elapsed / period + interval;
    const uint64_t deadline = swapChain.refreshOriginNs + refresh * period;
    timespec until{};
    until.tv_sec = static_cast<time_t>(deadline / NanosecondsPerSecond);
    until.tv_nsec = static_cast<long>(deadline % NanosecondsPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// A compositor blends a window by its alpha, which the picture leaves as the drawing made it
// (the clear leaves 0). Where the window system would show that alpha (an X visual of depth
// 32), alpha becomes 1 everywhere before the picture goes out, so the window is opaque
// wherever it is shown; elsewhere (a depth-24 visual, a framebuffer without alpha) presents
// make no such pass.
void MakeWindowOpaque() {
    static constexpr float Opaque[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GLboolean mask[4] = {};
    glGetBooleani_v(GL_COLOR_WRITEMASK, 0, mask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMaski(0, GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearNamedFramebufferfv(0, GL_COLOR, 0, Opaque);
    glColorMaski(0, mask[0], mask[1], mask[2], mask[3]);
    if (scissor == GL_TRUE) {
        glEnable(GL_SCISSOR_TEST);
    }
}

// Where the window came out at another size than the back buffer (a compositor that imposes
// one), the picture is stretched to fill it from the next frame on.
void FollowWindowSize(const GpuSwapChain& swapChain) {
    GpuContext* context = swapChain.device->immediate;
    if (context != nullptr && context->windowTarget &&
        FitWindowTarget(*context, *swapChain.backBuffer)) {
        ApplyViewport(*context);
    }
}

void DeleteSwapChain(GpuSwapChain* swapChain) {
    ReleaseGpuTexture(swapChain->backBuffer);
    GpuDevice* device = swapChain->device;
    delete swapChain;
    ReleaseGpuDevice(device);
}
} // namespace

Status CreateGpuDeviceAndSwapChain(const SwapChainDesc& desc, GpuSwapChain** swapChain,
                                   GpuDevice** device, GpuContext** context) {
    if (swapChain == nullptr || device == nullptr || context == nullptr) {
        return StatusInvalidArgument;
    }
    *swapChain = nullptr;
    *device = nullptr;
    *context = nullptr;
    SDL_Window* window = SdlWindowOf(desc.window);
    if (window == nullptr) {
        return StatusInvalidArgument;
    }

    // A driver that refused the window's OpenGL when it was made, or refuses this context with
    // an X error, has no device to offer, as one without OpenGL 4.5 has none.
    if (SdlWindowGlRefused(desc.window)) {
        return StatusUnsupported;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    BeginNotingXErrors();
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (EndNotingXErrors(window) && gl != nullptr) {
        BeginNotingXErrors();
        SDL_GL_DeleteContext(gl);
        EndNotingXErrors(window);
        gl = nullptr;
    }
    if (gl == nullptr) {
        return StatusUnsupported;
    }
    auto* createdDevice = new (std::nothrow) GpuDevice{1, gl, window};
    if (createdDevice == nullptr) {
        SDL_GL_DeleteContext(gl);
        return StatusOutOfMemory;
    }
    GpuContext* createdContext = nullptr;
    Status status = CreateImmediateContext(createdDevice, &createdContext);
    if (status < 0) {
        ReleaseGpuDevice(createdDevice);
        return status;
    }

    // A size of 0 takes the window's.
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GL_GetDrawableSize(window, &windowWidth, &windowHeight);
    auto* backBuffer = new (std::nothrow) GpuTexture;
    auto* created = new (std::nothrow) GpuSwapChain;
    if (created == nullptr || backBuffer == nullptr) {
        delete backBuffer;
        delete created;
        ReleaseGpuContext(createdContext);
        ReleaseGpuDevice(createdDevice);
        return StatusOutOfMemory;
    }
    backBuffer->device = createdDevice;
    backBuffer->window = true;
    backBuffer->desc.width = desc.width != 0 ? desc.width : static_cast<uint32_t>(windowWidth);
    backBuffer->desc.height = desc.height != 0 ? desc.height : static_cast<uint32_t>(windowHeight);
    backBuffer->desc.format = TextureFormat::Rgba8Unorm;
    RetainGpuDevice(createdDevice);
    created->device = createdDevice;
    RetainGpuDevice(createdDevice);
    created->window = desc.window;
    created->backBuffer = backBuffer;
    created->refreshOriginNs = MonotonicNs();
    created->refreshPeriodNs = RefreshPeriodNs(window);
    GLint alphaBits = 0;
    glGetNamedFramebufferAttachmentParameteriv(0, GL_BACK_LEFT,
                                               GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
    // The stored alpha stays as drawn (read-backs see it); only a window that would show it
    // needs the fill.
    created->fillsAlpha = alphaBits > 0 && !WindowShownOpaque(window);
    if (!desc.windowed) {
        SetSwapChainFullscreen(created, true);
    }

    *swapChain = created;
    *device = createdDevice;
    *context = createdContext;
    return StatusOk;
}

Status GetSwapChainBuffer(GpuSwapChain* swapChain, uint32_t index, GpuTexture** texture) {
    if (swapChain == nullptr || texture == nullptr || index != 0) {
        return StatusInvalidArgument;
    }
    ++swapChain->backBuffer->references;
    *texture = swapChain->backBuffer;
    return StatusOk;
}

Status PresentSwapChain(GpuSwapChain* swapChain, uint32_t syncInterval) {
    if (swapChain == nullptr || syncInterval > MaxSyncInterval) {
        return StatusInvalidArgument;
    }
    SDL_Window* window = swapChain->device->window;
    // Interval 0 asks the driver not to pace and never waits here.
    if (!DriverPaces(*swapChain, syncInterval) && syncInterval > 0) {
        WaitForRefresh(*swapChain, syncInterval);
    }
    if (swapChain->fillsAlpha) {
        MakeWindowOpaque();
    }
    SDL_GL_SwapWindow(window);
    FollowWindowSize(*swapChain);
    // The frame's draws are fenced: the buffer regions they read come free when it signals.
    if (swapChain->device->immediate != nullptr) {
        EndFrameEpoch(*swapChain->device->immediate);
    }
    return StatusOk;
}

Status SetSwapChainFullscreen(GpuSwapChain* swapChain, bool fullscreen) {
    if (swapChain == nullptr) {
        return StatusInvalidArgument;
    }
    if (swapChain->fullscreen != fullscreen) {
        SetPlatformWindowFullscreen(swapChain->window, fullscreen);
        swapChain->fullscreen = fullscreen;
    }
    return StatusOk;
}

void ReleaseGpuSwapChain(GpuSwapChain* swapChain) {
    if (swapChain != nullptr) {
        DeleteSwapChain(swapChain);
    }
}
