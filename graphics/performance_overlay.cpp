#include "graphics/performance_overlay.h"
#include "graphics/blending.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "graphics/color_vertex.h"
#include "graphics/draw_batch.h"
#include "graphics/draw_buffers.h"
#include "graphics/draw_primitives.h"
#include "graphics/draw_primitives_2d.h"
#include "graphics/fonts.h"
#include "graphics/graphics_context.h"
#include "graphics/overlay_figures.h"
#include "services/cpu_usage_sampler.h"
#include "services/settings.h"

namespace {
constexpr Float4 Shade{0.0f, 0.0f, 0.0f, 0.2f};
constexpr Float4 Frame{0.0f, 0.73f, 0.73f, 1.0f};
constexpr Float4 Trace{1.0f, 0.06f, 0.6f, 1.0f};
constexpr Float4 White{1.0f, 1.0f, 1.0f, 1.0f};

// Tick marks at 10, 30, 60, 100 and 200 frames, as distances left of the anchor.
constexpr float TickOffsets[5] = {252.157f, 236.471f, 212.942f, 181.57f, 103.14f};

// The CPU graph: one pixel wide lines through the identity world between neighbouring
// samples, as one strip. Each segment of a strip is rasterised as the same line drawn alone,
// so the picture is that of one line draw per pair, in one upload and one draw.
void DrawCpuGraph(const std::vector<int16_t>& history, uint8_t limit, float x, float y) {
    // The history never exceeds its limit (at most 255 samples), which the shared vertex
    // buffer holds.
    static ColorVertex vertices[256];
    static_assert(std::size(vertices) <= DrawVertexCapacity);
    const size_t count = std::min(history.size(), std::size(vertices));
    if (count < 2) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        vertices[i] = {CpuGraphPoint(i, history[i], limit, x, y), Trace};
    }
    GpuContext* context = GraphicsContext.context;
    WriteDiscard(context, DrawBuffers.vertexBuffer, vertices, count * sizeof(ColorVertex));
    SetDrawConstants(SceneMatrices.gridWorld, SceneMatrices.screenView,
                     SceneMatrices.screenProjection, context, DrawBuffers.constantBuffer, White);
    SetPrimitiveTopology(context, PrimitiveTopology::LineStrip);
    UseBlendingFor(context, Trace.w);
    GpuDraw(context, static_cast<uint32_t>(count), 0);
}
} // namespace

OverlayFigures ShownOverlayFigures;

void DrawPerformanceOverlay(float x, float y) {
    ShownOverlayFigures = GatherOverlayFigures(CpuUsage.Sample());
    DrawOverlayFigures(ShownOverlayFigures, x, y);
}

void DrawOverlayFigures(const OverlayFigures& figures, float x, float y) {
    const int16_t cpu = figures.cpu;
    const FrameRateBar bar = FrameRateBarFor(figures.framesInWindow, x);
    const float left = x - 260.0f;

    // The shapes go out in a few draws: first the three translucent shades (frame-rate
    // track, CPU graph background, CPU bar track), which overlap neither each other nor the
    // lines of the other groups, so drawing them first changes no pixel; then the frame-rate
    // bar, its outline and ticks; the CPU graph; and the graph's outline, the CPU bar and its
    // outline, which are drawn over the graph as before.
    BeginDrawBatch();
    DrawRect2D(200.0f, 10.0f, left, y + 174.0f, Shade, White);
    DrawRect2D(200.0f, 54.0f, left, y + 98.0f, Shade, White);
    DrawRect2D(200.0f, 10.0f, left, y + 83.0f, Shade, White);

    // Frame rate: bar, outline and ticks.
    DrawLine2D(10.0f, left, y + 179.0f, bar.end, y + 179.0f, bar.color, bar.color, White);
    DrawRectOutline2D(200.0f, 10.0f, left, y + 174.0f, 1.0f, Frame, White);
    for (const float offset : TickOffsets) {
        DrawLine2D(1.0f, x - offset, y + 174.0f, x - offset, y + 184.0f, Frame, Frame, White);
    }
    EndDrawBatch();

    // CPU graph: one line between each two neighbouring samples, then its outline.
    DrawCpuGraph(CpuUsage.History(), CpuUsage.Limit(), x, y);
    BeginDrawBatch();
    DrawRectOutline2D(200.0f, 54.0f, left, y + 98.0f, 1.0f, Frame, White);

    // CPU bar and outline.
    DrawLine2D(10.0f, left, y + 88.0f, CpuBarEnd(cpu, x), y + 88.0f, Trace, Trace, White);
    DrawRectOutline2D(200.0f, 10.0f, left, y + 83.0f, 1.0f, Frame, White);
    EndDrawBatch();

    BeginTextBatch(GraphicsContext.context);
    for (int i = 0; i < OverlayTextCount; ++i) {
        const TextPosition at =
            FormatOverlayText(static_cast<OverlayText>(i), figures, Settings.WindowWidth,
                              Settings.WindowHeight, TextBuffer);
        DrawCourierText(at.x, at.y);
    }
    EndTextBatch(GraphicsContext.context);
}
