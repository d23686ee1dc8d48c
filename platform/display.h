#pragma once
// Graphics adapters, their outputs (displays) and the outputs' display modes.
//
// The graphics interface is opened first; its adapters and their outputs are then taken by
// index. Every handle obtained is given back with its release operation, outputs before
// adapters before the interface.
#include <cstdint>

#include "platform/status.h"

struct DisplayInterface;
struct DisplayAdapter;
struct DisplayOutput;

struct DisplayMode {
    uint32_t width = 0; // pixels
    uint32_t height = 0;
    // Refresh rate in hertz as a fraction; 0 when the display does not report one.
    uint32_t refreshNumerator = 0;
    uint32_t refreshDenominator = 0;
};

struct AdapterDescription {
    wchar_t name[128] = {};
    // Bytes of memory that only the adapter uses; 0 for an adapter that renders in the
    // machine's own memory.
    uint64_t dedicatedVideoMemory = 0;
};

// Opens the graphics interface; fails when there is no display at all.
Status OpenDisplayInterface(DisplayInterface** display);
// The adapter with the given index; fails with StatusNotFound past the last one.
Status EnumDisplayAdapter(DisplayInterface* display, uint32_t index, DisplayAdapter** adapter);
// The adapter's output with the given index; fails with StatusNotFound past the last one.
Status EnumDisplayOutput(DisplayAdapter* adapter, uint32_t index, DisplayOutput** output);
// The output's display modes with 8-bit red, green, blue and alpha channels, interlaced ones
// included. With modes null only the count is written; otherwise *count holds the capacity
// of modes on entry and the number written on return.
Status GetDisplayModeList(DisplayOutput* output, uint32_t* count, DisplayMode* modes);
Status GetAdapterDescription(DisplayAdapter* adapter, AdapterDescription* description);

void ReleaseDisplayOutput(DisplayOutput* output);
void ReleaseDisplayAdapter(DisplayAdapter* adapter);
void ReleaseDisplayInterface(DisplayInterface* display);
