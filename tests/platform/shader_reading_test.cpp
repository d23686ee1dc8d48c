// How the shader compiler reads its files: once, by the worker, for the stage as well; only
// regular files within the size limit, never waiting on one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shader_compiler.h"

namespace {
const char* const PixelSource = "float4 PShader() : SV_TARGET { return float4(1, 0, 0, 1); }\n";

class ShaderReading : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/velmora-shader-reading-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        ReleaseShaderCompiler();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    std::filesystem::path previous;
};

TEST_F(ShaderReading, TheStageTakesTheWorkersReading) {
    std::ofstream("pixel.hlsl") << PixelSource
                                << "float4 Other() : SV_TARGET { return float4(0, 1, 0, 1); }\n";
    const ShaderCompileRequest requests[] = {{L"pixel.hlsl", "PShader", "ps_4_0"},
                                             {L"pixel.hlsl", "Other", "ps_4_0"}};
    PrecompileShaderFiles(requests, 2);
    // The first compilation waits for the worker, which has then read the file.
    CompiledShader* code = nullptr;
    ASSERT_EQ(CompileShaderFromFile(L"pixel.hlsl", "PShader", "ps_4_0", &code), StatusOk);
    ReleaseCompiledShader(code);
    // Gone now: the second compilation still has the worker's one reading.
    std::filesystem::remove("pixel.hlsl");
    code = nullptr;
    EXPECT_EQ(CompileShaderFromFile(L"pixel.hlsl", "Other", "ps_4_0", &code), StatusOk);
    EXPECT_NE(code, nullptr);
    ReleaseCompiledShader(code);
    // Each result is taken once: asked again, the file is read anew, and it is gone.
    EXPECT_EQ(static_cast<uint32_t>(CompileShaderFromFile(L"pixel.hlsl", "Other", "ps_4_0", &code)),
              0x80070002u);
}

TEST_F(ShaderReading, OnlyRegularFilesWithinTheLimitAreRead) {
    ASSERT_EQ(mkfifo("fifo.hlsl", 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", "zero.hlsl"), 0);
    std::filesystem::create_directory("folder.hlsl");
    std::ofstream("large.hlsl") << std::string((1 << 20) + 1, ' ');
    std::ofstream("limit.hlsl") << PixelSource << std::string((1 << 20) - 100, ' ');
    const struct {
        const wchar_t* path;
        uint32_t status;
    } cases[] = {
        {L"fifo.hlsl", 0x80070005u},
        {L"zero.hlsl", 0x80070005u},
        {L"folder.hlsl", 0x80070005u},
        {L"large.hlsl", 0x800700DFu},
        {L"limit.hlsl", 0u},
        {L"missing.hlsl", 0x80070002u},
        // A missing folder is the path-not-found that Windows gives.
        {L"missing\\main.hlsl", 0x80070003u},
        {L"folder.hlsl\\missing.hlsl", 0x80070002u},
    };
    alarm(60); // a read that waits on the FIFO ends the test here
    for (const auto& c : cases) {
        CompiledShader* code = nullptr;
        EXPECT_EQ(static_cast<uint32_t>(CompileShaderFromFile(c.path, "PShader", "ps_4_0", &code)),
                  c.status)
            << std::filesystem::path(c.path).string();
        ReleaseCompiledShader(code);
    }
    alarm(0);
}
} // namespace
