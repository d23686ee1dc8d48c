#pragma once
// What the performance overlay shows, worked out from the frame clock, the CPU sampler and
// the memory figures: the bars' colours and ends, the graph's points and the five texts.
#include <cstddef>
#include <cstdint>

#include "graphics/fonts.h"
#include "math/matrices.h"

// The process's memory counters as the last successful query left them (zero before the
// first); a failed query leaves them as they are.
struct ProcessMemoryRecord {
    uint64_t workingSetSize = 0; // bytes of physical memory the process uses
};

extern ProcessMemoryRecord ProcessMemory;

// The figures of one frame.
struct OverlayFigures {
    float measuredFps = 0.0f;
    int32_t framesInWindow = 0;
    float maxFps = 0.0f;
    int16_t cpu = 0;    // the sampler's last percentage, -1 before the first measurement
    double ram = 0.0;   // working set as a percentage of the machine's physical memory
    double alloc = 0.0; // working set in megabytes of 1 000 000 bytes
};

// Queries the working set into ProcessMemory and gathers the frame clock's figures, the
// machine's physical memory and the given CPU percentage.
OverlayFigures GatherOverlayFigures(int16_t cpu);

// The frame-rate bar for the frames counted so far in the current window: red to green up
// to 255 frames, then green towards blue at the full length.
struct FrameRateBar {
    Float4 color;
    float end = 0.0f; // x of the bar's end in screen space, truncated to a whole pixel
};
FrameRateBar FrameRateBarFor(int32_t framesInWindow, float anchorX);

// x of the CPU bar's end in screen space: 2 pixels at 0 % and 196.5 at 100 %.
float CpuBarEnd(int16_t cpu, float anchorX);

// Point j of the CPU graph for a sample of the history: 200 pixels wide over the history's
// limit, 0 % at anchorY + 100 and 100 % at anchorY + 150.
Float3 CpuGraphPoint(size_t j, int16_t sample, uint8_t limit, float anchorX, float anchorY);

// The five texts, in the order they are drawn.
enum class OverlayText : uint8_t {
    FramesPerSecond,
    MaxFramesPerSecond,
    CpuUsage,
    RamUsage,
    Allocated,
};
inline constexpr int OverlayTextCount = 5;

// Position of a text's top-left corner in pixels from the window's top-left corner, y down.
struct TextPosition {
    float x = 0.0f;
    float y = 0.0f;
};

// Formats one text into out and returns where it is drawn in a window of the given size.
TextPosition FormatOverlayText(OverlayText text, const OverlayFigures& figures, int32_t windowWidth,
                               int32_t windowHeight, wchar_t (&out)[TextBufferCapacity]);
