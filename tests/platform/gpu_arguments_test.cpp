// The graphics interface called without the objects it needs, as a failed creation or map
// leaves them, and with no device at all: each call with a result fails with a status and
// leaves its out-value null; no backend crashes. The calls without a result are checked on a
// device, where doing something would show (GraphicsDevice in tests/gpu/device_test.cpp).
#include <gtest/gtest.h>

#include <functional>

#include "platform/gpu.h"

namespace {
TEST(GpuArguments, CallsWithAResultFailWithoutTheirObjects) {
    GpuTexture* texture = nullptr;
    GpuDepthStencilState* depthState = nullptr;
    GpuDepthStencilView* depthView = nullptr;
    GpuRenderTargetView* targetView = nullptr;
    GpuRasterizerState* rasterizer = nullptr;
    GpuBlendState* blend = nullptr;
    GpuBuffer* buffer = nullptr;
    void* mapped = nullptr;
    uint8_t pixels[4] = {};
    const struct {
        const char* call;
        std::function<Status()> run;
    } calls[] = {
        {"CreateGpuTexture", [&] { return CreateGpuTexture(nullptr, TextureDesc{}, &texture); }},
        {"CreateDepthStencilState",
         [&] { return CreateDepthStencilState(nullptr, DepthStencilDesc{}, &depthState); }},
        {"CreateDepthStencilView",
         [&] { return CreateDepthStencilView(nullptr, nullptr, &depthView); }},
        {"GetSwapChainBuffer", [&] { return GetSwapChainBuffer(nullptr, 0, &texture); }},
        {"CreateRenderTargetView",
         [&] { return CreateRenderTargetView(nullptr, nullptr, &targetView); }},
        {"CreateRasterizerState",
         [&] { return CreateRasterizerState(nullptr, RasterizerDesc{}, &rasterizer); }},
        {"CreateBlendState", [&] { return CreateBlendState(nullptr, BlendDesc{}, &blend); }},
        {"CreateGpuBuffer",
         [&] { return CreateGpuBuffer(nullptr, BufferBinding::Vertex, 16, &buffer); }},
        {"MapGpuBufferDiscard", [&] { return MapGpuBufferDiscard(nullptr, nullptr, &mapped); }},
        {"MapGpuBufferDiscard without a place for the pointer",
         [&] { return MapGpuBufferDiscard(nullptr, nullptr, nullptr); }},
        {"PresentSwapChain", [&] { return PresentSwapChain(nullptr, 0); }},
        {"SetSwapChainFullscreen", [&] { return SetSwapChainFullscreen(nullptr, false); }},
        {"ReadRenderTargetPixels",
         [&] { return ReadRenderTargetPixels(nullptr, nullptr, 0, 0, 1, 1, pixels); }},
    };
    for (const auto& call : calls) {
        EXPECT_LT(call.run(), 0) << call.call;
    }
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(depthState, nullptr);
    EXPECT_EQ(depthView, nullptr);
    EXPECT_EQ(targetView, nullptr);
    EXPECT_EQ(rasterizer, nullptr);
    EXPECT_EQ(blend, nullptr);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(mapped, nullptr);
}
} // namespace
