// The graphics interface called without the objects it needs, as a failed creation or map
// leaves them: each call with a result fails with a status, each call without one does
// nothing; no backend crashes. No device is made.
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

TEST(GpuArguments, CallsWithoutAResultDoNothingWithoutTheirObjects) {
    const float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    BindDepthStencilState(nullptr, nullptr, 0);
    BindRenderTargets(nullptr, nullptr, nullptr);
    BindRasterizerState(nullptr, nullptr);
    SetViewport(nullptr, Viewport{});
    BindBlendState(nullptr, nullptr, nullptr, 0xFFFFFFFF);
    BindVertexBuffer(nullptr, 0, nullptr, 16, 0);
    BindIndexBuffer(nullptr, nullptr, IndexFormat::Unsigned16, 0);
    BindConstantBuffer(nullptr, 0, nullptr);
    SetPrimitiveTopology(nullptr, PrimitiveTopology::TriangleList);
    UnmapGpuBuffer(nullptr, nullptr);
    GpuDraw(nullptr, 3, 0);
    GpuDrawIndexed(nullptr, 3, 0, 0);
    ClearRenderTargetView(nullptr, nullptr, colour);
    ClearDepthView(nullptr, nullptr, 1.0f);
    ReleaseGpuSwapChain(nullptr);
    ReleaseGpuDevice(nullptr);
    ReleaseGpuContext(nullptr);
    ReleaseGpuTexture(nullptr);
    ReleaseRenderTargetView(nullptr);
    ReleaseDepthStencilView(nullptr);
    ReleaseDepthStencilState(nullptr);
    ReleaseRasterizerState(nullptr);
    ReleaseBlendState(nullptr);
    ReleaseGpuBuffer(nullptr);
    SUCCEED();
}
} // namespace
