// How the shader compiler reads its files: once, by the worker, for the stage as well; only
// regular files within the size limit, never waiting on one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "e2e/slow_shader.h"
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

// Opens of files in the working folder, counted through inotify. Their closes are watched
// too: inotify joins an event to an unread one just like it, and an open and its close
// alternate.
class FolderOpens {
  public:
    FolderOpens() : watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (watch >= 0) {
            inotify_add_watch(watch, ".", IN_OPEN | IN_CLOSE);
        }
    }
    FolderOpens(const FolderOpens&) = delete;
    FolderOpens& operator=(const FolderOpens&) = delete;
    ~FolderOpens() { close(watch); }
    int Of(const std::string& name) {
        alignas(inotify_event) char events[4096];
        for (ssize_t n = 0; (n = read(watch, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if ((event->mask & IN_OPEN) != 0 && event->len > 0 && name == event->name) {
                    ++opens;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return opens;
    }
    const int watch;

  private:
    int opens = 0;
};

// A worker whose compilations together take longer than one compilation may (10 seconds), each
// within its time: the stage waits for it and takes every result, and the file is read once,
// by the worker; nothing is compiled again.
TEST_F(ShaderReading, ASlowWorkerIsWaitedForAndNothingIsCompiledTwice) {
    std::ofstream("slow.hlsl") << SlowShaderSource(3000);
    // As many compilations as take at least fourteen seconds here, in this build, by the
    // fastest of three (the first builds the compiler's tables).
    CompiledShader* code = nullptr;
    int64_t oneMs = 0;
    for (int round = 0; round < 4; ++round) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(CompileShaderFromFile(L"slow.hlsl", "VShader", "vs_4_0", &code), StatusOk);
        ReleaseCompiledShader(code);
        const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
        oneMs = round == 1 ? ms : std::min(oneMs, ms);
    }
    ASSERT_LT(oneMs, 5000) << "one compilation should take well within its 10 seconds";
    const size_t count = static_cast<size_t>(14000 / std::max<int64_t>(oneMs, 1)) + 2;

    FolderOpens opens;
    ASSERT_GE(opens.watch, 0);
    const std::vector<ShaderCompileRequest> requests(count, {L"slow.hlsl", "VShader", "vs_4_0"});
    PrecompileShaderFiles(requests.data(), requests.size());
    for (size_t i = 0; i < count; ++i) {
        code = nullptr;
        ASSERT_EQ(CompileShaderFromFile(L"slow.hlsl", "VShader", "vs_4_0", &code), StatusOk)
            << "compilation " << i << " of " << count;
        EXPECT_NE(code, nullptr);
        ReleaseCompiledShader(code);
    }
    EXPECT_EQ(opens.Of("slow.hlsl"), 1) << count << " compilations of " << oneMs << " ms";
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
