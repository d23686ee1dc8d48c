/*
 * Turns the counters behind the performance overlay into what it draws. GatherOverlayFigures is
 * the only part with side effects: it refreshes the shared ProcessMemory record and copies the
 * frame clock into one OverlayFigures value. The other functions only compute: from those figures
 * and an anchor point they give bar colours, bar ends, graph points and formatted text. Horizontal
 * positions are measured from anchorX - 260, the left edge of the 200-pixel tracks.
 */
#include "graphics/overlay_figures.h"

#include <cmath>

#include "graphics/fonts.h"
#include "graphics/hardware_enumeration.h"
#include "services/frame_clock.h"
#include "services/journal.h"

ProcessMemoryRecord ProcessMemory;

OverlayFigures GatherOverlayFigures(int16_t cpu) {
    JournalReadProcessWorkingSet(&ProcessMemory.workingSetSize);
    const auto workingSet = static_cast<double>(ProcessMemory.workingSetSize);
    OverlayFigures figures;
    figures.measuredFps = FrameClock.MeasuredFps;
    figures.framesInWindow = FrameClock.FramesInWindow;
    figures.maxFps = FrameClock.MaxFps;
    figures.cpu = cpu;
    // The working set is in bytes, so 250 000 000 bytes shows as 250.000 MB.
    figures.alloc = workingSet / 1000000.0;
    figures.ram = workingSet / static_cast<double>(HardwareInfo.totalPhysicalMemory) * 100.0;
    return figures;
}

FrameRateBar FrameRateBarFor(int32_t framesInWindow, float anchorX) {
    const int32_t n = framesInWindow;
    const double start = static_cast<double>(anchorX) - 260.0;
    FrameRateBar bar;
    double end = 0.0;
    // Example: n = 100 gives colour (155/255, 100/255, 0) and an end 78.43 pixels right of start.
    if (n < 256) {
        bar.color = Float4{static_cast<float>(255 - n) / 255.0f, static_cast<float>(n) / 255.0f,
                           0.0f, 1.0f};
        // 0.7843 pixels a frame puts 255 frames at the 200-pixel track's end.
        end = static_cast<double>(n) * 0.7843 + start;
    } else {
        // Past 255 frames red is gone; for example, n = 300 gives (0, 210/255, 45/255).
        bar.color = Float4{0.0f, static_cast<float>(510 - n) / 255.0f,
                           static_cast<float>(n - 255) / 255.0f, 1.0f};
        // This is start + 200.7808, the full track, whatever n is.
        end = static_cast<double>(anchorX) + 200.7808 - 260.0;
    }
    // std::trunc rounds toward zero, so screen x of -40.6 becomes -40, not -41.
    bar.end = static_cast<float>(std::trunc(end));
    return bar;
}

float CpuBarEnd(int16_t cpu, float anchorX) {
    // Relative to the track's left edge anchorX - 260: 2 + 1.945 * cpu, so 100 % reaches 196.5 and
    // the -1 before the first sample gives 0.055.
    return static_cast<float>(static_cast<double>(cpu) * 1.945 + static_cast<double>(anchorX) -
                              258.0);
}

Float3 CpuGraphPoint(size_t j, int16_t sample, uint8_t limit, float anchorX, float anchorY) {
    // Sample j = limit - 1 lands 2 * (limit - 1) * 100 / (limit - 1) = 200 pixels from the left
    // edge, the graph's right end.
    const float step = 100.0f / static_cast<float>(limit - 1);
    const float x = anchorX - 260.0f + static_cast<float>(2 * j) * step;
    // Each percent lifts the point half a pixel, so 40 % sits at anchorY + 120.
    const auto y = static_cast<float>(static_cast<double>(sample) * 0.5 +
                                      (static_cast<double>(anchorY) + 100.0));
    return Float3{x, y, 0.0f};
}

TextPosition FormatOverlayText(OverlayText text, const OverlayFigures& figures, int32_t windowWidth,
                               int32_t windowHeight, wchar_t (&out)[TextBufferCapacity]) {
    // Turns offsets from the window's right and bottom edges into top-left coordinates; in a 1920
    // x 1080 window, at(260, 200) is (1660, 880).
    const auto at = [&](int32_t left, int32_t above) {
        return TextPosition{static_cast<float>(windowWidth - left),
                            static_cast<float>(windowHeight - above)};
    };
    switch (text) {
    case OverlayText::FramesPerSecond:
        FormatText(out, L"FPS: %.2f (%i)", static_cast<double>(figures.measuredFps),
                   static_cast<int>(figures.framesInWindow));
        return at(260, 200);
    case OverlayText::MaxFramesPerSecond:
        FormatText(out, L"Max: %.2f", static_cast<double>(figures.maxFps));
        return at(125, 200);
    case OverlayText::CpuUsage:
        FormatText(out, L"CPU usage: %d%%", static_cast<int>(figures.cpu));
        return at(260, 78);
    case OverlayText::RamUsage:
        FormatText(out, L"RAM usage: %.2f%%", figures.ram);
        return at(260, 64);
    case OverlayText::Allocated:
        FormatText(out, L"Alloc.: %.3f MB", figures.alloc);
        return at(260, 50);
    }
    // Reached only for a value outside the five enumerators; out is then left as it was.
    return TextPosition{};
}
