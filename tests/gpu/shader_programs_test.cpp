// Shader programs compiled from source files on the backend's device (a GL context on Linux,
// Direct3D 11 under Wine): the statuses and boxes of each kind of bad source, and draws through
// compiled programs read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "gpu/test_surface.h"
#include "graphics/shader_programs.h"
#include "platform/font_wrapper.h"
#include "services/app_state.h"
#include "unit/fakes/fakes.h"

#ifndef _WIN32
#include <epoxy/gl.h>
#endif

namespace fs = std::filesystem;

namespace {
constexpr int Width = 64;
constexpr int Height = 64;

const char* const ValidSource = R"(
cbuffer DrawConstants : register(b0) { float4x4 world; float4x4 view; float4x4 projection; float4 tint; };
struct VertexOutput { float4 position : SV_POSITION; float4 color : COLOR; };
VertexOutput VShader(float3 position : POSITION, float4 color : COLOR) {
    VertexOutput output;
    output.position = mul(mul(mul(float4(position, 1.0f), world), view), projection);
    output.color = color * tint;
    return output;
}
float4 PShader(float4 position : SV_POSITION, float4 color : COLOR) : SV_TARGET { return color; }
)";

// Inputs declared in the other order and a block of another name without a register: the
// layout must still feed POSITION and COLOR, and the constants still arrive at binding 0.
const char* const ReorderedSource = R"(
cbuffer PerDrawValues { float4x4 world; float4x4 view; float4x4 projection; float4 tint; };
struct VertexOutput { float4 position : SV_POSITION; float4 color : COLOR; };
VertexOutput VShader(float4 color : COLOR, float3 position : POSITION) {
    VertexOutput output;
    output.position = mul(mul(mul(float4(position, 1.0f), world), view), projection);
    output.color = color * tint;
    return output;
}
float4 PShader(float4 position : SV_POSITION, float4 color : COLOR) : SV_TARGET { return color; }
)";

const char* const NoPixelShaderSource = R"(
float4 VShader(float3 position : POSITION, float4 color : COLOR) : SV_POSITION {
    return float4(position, 1.0f) + color;
}
)";

const char* const TexcoordSource = R"(
struct VertexOutput { float4 position : SV_POSITION; float2 uv : TEXCOORD; };
VertexOutput VShader(float3 position : POSITION, float2 uv : TEXCOORD) {
    VertexOutput output;
    output.position = float4(position, 1.0f);
    output.uv = uv;
    return output;
}
float4 PShader(float4 position : SV_POSITION, float2 uv : TEXCOORD) : SV_TARGET { return uv.xyxy; }
)";

const char* const IntegerColorSource = R"(
struct VertexOutput { float4 position : SV_POSITION; float4 color : COLOR; };
VertexOutput VShader(float3 position : POSITION, uint4 color : COLOR) {
    VertexOutput output;
    output.position = float4(position, 1.0f);
    output.color = float4(color);
    return output;
}
float4 PShader(float4 position : SV_POSITION, float4 color : COLOR) : SV_TARGET { return color; }
)";

const char* const PositionOnlySource = R"(
float4 VShader(float3 position : POSITION) : SV_POSITION { return float4(position, 1.0f); }
float4 PShader() : SV_TARGET { return float4(1.0f, 1.0f, 1.0f, 1.0f); }
)";

const wchar_t* const CompileBox = L"Unable to compile shader from file.\nError code: ";
const wchar_t* const LayoutBox = L"Unable to create input layout from shader.\nError code: ";

struct SourceCase {
    const char* name;
    const char* source; // null: no file at all
    Status status;
    std::wstring box; // empty: no box
    bool vertexShaderKept;
    bool layoutKept;
};

void PrintTo(const SourceCase& sourceCase, std::ostream* out) {
    *out << sourceCase.name;
}

const SourceCase SourceCases[] = {
    {"valid", ValidSource, StatusOk, L"", true, true},
    {"reordered", ReorderedSource, StatusOk, L"", true, true},
    {"positiononly", PositionOnlySource, StatusOk, L"", true, true},
    {"missing", nullptr, StatusFileNotFound,
     std::wstring(CompileBox) + L"The system cannot find the file specified. (0x80070002)", false,
     false},
    {"empty", "", StatusFail, std::wstring(CompileBox) + L"Unspecified error (0x80004005)", false,
     false},
    {"syntax", "float4 VShader(float3 position : POSITION : SV_POSITION {", StatusFail,
     std::wstring(CompileBox) + L"Unspecified error (0x80004005)", false, false},
    {"nopixel", NoPixelShaderSource, StatusFail,
     std::wstring(CompileBox) + L"Unspecified error (0x80004005)", true, true},
    {"texcoord", TexcoordSource, StatusInvalidArgument,
     std::wstring(LayoutBox) + L"The parameter is incorrect. (0x80070057)", true, false},
    {"integercolor", IntegerColorSource, StatusInvalidArgument,
     std::wstring(LayoutBox) + L"The parameter is incorrect. (0x80070057)", true, false},
};

// A box's text: the program's sentence, then the system's text for the status and the status
// in hexadecimal. Under Wine the system's texts are Wine's own ("File not found." where
// Windows says "The system cannot find the file specified."), so there only the program's
// parts around it are compared.
void ExpectBoxText(const std::wstring& shown, const std::wstring& expected) {
#ifdef _WIN32
    const size_t sentence = expected.find(L"Error code: ") + 12;
    const size_t code = expected.rfind(L" (0x");
    EXPECT_EQ(shown.substr(0, sentence), expected.substr(0, sentence));
    ASSERT_GE(shown.size(), expected.size() - code);
    EXPECT_EQ(shown.substr(shown.size() - (expected.size() - code)), expected.substr(code));
    EXPECT_GT(shown.size(), sentence + expected.size() - code) << "no text for the status";
#else
    EXPECT_EQ(shown, expected);
#endif
}

class ShaderProgramTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        started = StartTestSurface(Width, Height);
        originalDir = fs::current_path();
        // A working folder of its own holding a copy of the shipped Shaders folder.
        workDir = (fs::temp_directory_path() /
                   ("velmora-shaders-" + std::to_string(std::random_device{}())))
                      .string();
        fs::remove_all(workDir);
        fs::create_directories(workDir);
        const char* sourceDir = std::getenv("VELMORA_SOURCE_DIR");
        fs::copy(fs::path(sourceDir != nullptr ? sourceDir : ".") / "Shaders",
                 fs::path(workDir) / "Shaders", fs::copy_options::recursive);
        fs::current_path(workDir);
    }
    static void TearDownTestSuite() {
        fs::current_path(originalDir);
        fs::remove_all(workDir);
        fs::create_directories(workDir);
        StopTestSurface();
    }
    void SetUp() override {
        ASSERT_TRUE(started) << "no device";
        FakeMessageBox.shown.clear();
        LastStatus = StatusOk;
    }

    static void WriteShader(const std::string& name, const char* source) {
        std::ofstream(fs::path("Shaders") / (name + ".hlsl")) << source;
    }

    // Draws a quad of ColorVertex data through the bound program with the given constants.
    static void DrawQuad(const float (&world)[16], const float (&color)[4],
                         const float (&tint)[4]) {
        float vertices[6][7];
        const float corners[6][2] = {{-0.2f, -0.2f}, {-0.2f, 0.2f}, {0.2f, 0.2f},
                                     {-0.2f, -0.2f}, {0.2f, 0.2f},  {0.2f, -0.2f}};
        for (int i = 0; i < 6; ++i) {
            const float vertex[7] = {corners[i][0], corners[i][1], 0.0f,    color[0],
                                     color[1],      color[2],      color[3]};
            std::copy(vertex, vertex + 7, vertices[i]);
        }
        // world, view, projection (stored transposed), tint: 208 bytes.
        float constants[52] = {};
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::copy(world, world + 16, constants);
        std::copy(identity, identity + 16, constants + 16);
        std::copy(identity, identity + 16, constants + 32);
        std::copy(tint, tint + 4, constants + 48);

        DrawTestTriangles(vertices, sizeof vertices[0], 6, constants, sizeof constants);
    }

    static uint32_t PixelAt(const std::vector<uint8_t>& pixels, int x, int y) {
        const size_t at = (static_cast<size_t>(y) * Width + static_cast<size_t>(x)) * 4;
        return uint32_t{pixels[at]} << 16 | uint32_t{pixels[at + 1]} << 8 | pixels[at + 2];
    }

    static bool started;
    static fs::path originalDir;
    static std::string workDir;
};

bool ShaderProgramTest::started = false;
fs::path ShaderProgramTest::originalDir;
std::string ShaderProgramTest::workDir;

class ShaderSourceTest : public ShaderProgramTest,
                         public ::testing::WithParamInterface<SourceCase> {};

TEST_P(ShaderSourceTest, GivesItsStatusAndBox) {
    const SourceCase& sourceCase = GetParam();
#ifdef _WIN32
    // Windows refuses a layout whose float colour feeds an integer input (E_INVALIDARG); Wine 8
    // does not compare the types and makes the layout, so the case says nothing about the
    // program there.
    if (std::string(sourceCase.name) == "integercolor") {
        GTEST_SKIP() << "Wine's input layouts do not check component types";
    }
#endif
    if (sourceCase.source != nullptr) {
        WriteShader(sourceCase.name, sourceCase.source);
    }
    const std::wstring name(sourceCase.name, sourceCase.name + std::strlen(sourceCase.name));
    ShaderProgram program;
    const bool loaded = LoadShaderProgram(name.c_str(), program);

    EXPECT_EQ(loaded, sourceCase.status >= 0);
    EXPECT_EQ(program.loaded, loaded);
    EXPECT_EQ(LastStatus, sourceCase.status);
    if (sourceCase.box.empty()) {
        EXPECT_TRUE(FakeMessageBox.shown.empty());
    } else {
        ASSERT_EQ(FakeMessageBox.shown.size(), 1u);
        ExpectBoxText(FakeMessageBox.shown[0].text, sourceCase.box);
        EXPECT_EQ(FakeMessageBox.shown[0].caption, L"Error");
    }
    // A failure part-way keeps what was created before it.
    EXPECT_EQ(program.vertexShader != nullptr, sourceCase.vertexShaderKept);
    EXPECT_EQ(program.inputLayout != nullptr, sourceCase.layoutKept);
    EXPECT_EQ(program.pixelShader != nullptr, loaded);
}

INSTANTIATE_TEST_SUITE_P(Sources, ShaderSourceTest, ::testing::ValuesIn(SourceCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ShaderProgramTest, TheThreeShippedFilesLoad) {
    for (const char* name : {"main.hlsl", "test.hlsl", "plain.hlsl"}) {
        ASSERT_TRUE(fs::exists(fs::path("Shaders") / name)) << name;
    }
    EXPECT_EQ(LoadShaders(), StatusOk);
    EXPECT_TRUE(MainProgram.loaded);
    EXPECT_TRUE(SceneProgram.loaded);
    EXPECT_TRUE(PlainProgram.loaded);
    EXPECT_TRUE(FakeMessageBox.shown.empty());
}

TEST_F(ShaderProgramTest, MissingMainFileStopsTheStage) {
    const fs::path main = fs::path("Shaders") / "main.hlsl";
    const fs::path aside = fs::path("Shaders") / "main.aside";
    fs::rename(main, aside);
    const Status status = LoadShaders();
    fs::rename(aside, main);
    EXPECT_EQ(status, StatusFileNotFound);
    ASSERT_EQ(FakeMessageBox.shown.size(), 1u);
    ExpectBoxText(FakeMessageBox.shown[0].text,
                  std::wstring(CompileBox) +
                      L"The system cannot find the file specified. (0x80070002)");
}

// A draw through a program whose inputs are declared COLOR first: each attribute must reach
// its semantic, the transposed world matrix must move the quad, and the tint must scale the
// vertex colour.
TEST_F(ShaderProgramTest, DrawFeedsInputsBySemanticWithTheConstants) {
    WriteShader("reordered", ReorderedSource);
    ShaderProgram program;
    ASSERT_TRUE(LoadShaderProgram(L"reordered", program));

    ClearTestSurface();
    BindShaderProgram(program);
    // Translation by (0.5, 0, 0) as a row-vector matrix, stored transposed.
    const float world[16] = {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    DrawQuad(world, {1.0f, 0.5f, 0.25f, 1.0f}, {0.5f, 1.0f, 1.0f, 1.0f});
    const std::vector<uint8_t> pixels = ReadTestSurface();

    // The quad spans x from 0.3 to 0.7 in normalised units: pixels 41 to 54; y from 26 to 38.
    const uint32_t drawn = PixelAt(pixels, 48, 32);
    EXPECT_NEAR((drawn >> 16) & 0xFF, 128, 1);
    EXPECT_NEAR((drawn >> 8) & 0xFF, 128, 1);
    EXPECT_NEAR(drawn & 0xFF, 64, 1);
    EXPECT_EQ(PixelAt(pixels, 32, 32), 0u) << "the untranslated place stays clear";
    EXPECT_EQ(PixelAt(pixels, 48, 20), 0u);
}

#ifndef _WIN32
// GL's bound pipeline read back from the context (Direct3D has no binding to read through the
// interface).
TEST_F(ShaderProgramTest, BindingAnUnloadedProgramChangesNothing) {
    WriteShader("valid", ValidSource);
    ShaderProgram program;
    ASSERT_TRUE(LoadShaderProgram(L"valid", program));
    BindShaderProgram(program);
    GLint pipelineBefore = 0;
    GLint vertexBefore = 0;
    glGetIntegerv(GL_PROGRAM_PIPELINE_BINDING, &pipelineBefore);
    glGetProgramPipelineiv(static_cast<GLuint>(pipelineBefore), GL_VERTEX_SHADER, &vertexBefore);

    ShaderProgram empty;
    BindShaderProgram(empty);
    GLint pipelineAfter = 0;
    GLint vertexAfter = 0;
    glGetIntegerv(GL_PROGRAM_PIPELINE_BINDING, &pipelineAfter);
    glGetProgramPipelineiv(static_cast<GLuint>(pipelineAfter), GL_VERTEX_SHADER, &vertexAfter);
    EXPECT_NE(vertexBefore, 0);
    EXPECT_EQ(pipelineAfter, pipelineBefore);
    EXPECT_EQ(vertexAfter, vertexBefore);
}
#endif

// Text drawing leaves its own program and vertex array bound; binding a program afterwards
// must draw with that program and the shared vertex array again.
TEST_F(ShaderProgramTest, ProgramDrawsAgainAfterText) {
    WriteShader("valid", ValidSource);
    ShaderProgram program;
    ASSERT_TRUE(LoadShaderProgram(L"valid", program));
    FontFactory* factory = nullptr;
    FontWrapper* courier = nullptr;
    ASSERT_EQ(CreateFontFactory(FontWrapperVersion, &factory), StatusOk);
    ASSERT_EQ(CreateFontWrapper(factory, TestSurfaceDevice(), L"Courier", &courier), StatusOk);

    ClearTestSurface();
    BindShaderProgram(program);
    DrawString(courier, TestSurfaceContext(), L"12", 10.0f, 2.0f, 2.0f, 0xFFFFFFFF, 0);
    BindShaderProgram(program);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    DrawQuad(identity, {0.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
    const std::vector<uint8_t> pixels = ReadTestSurface();
    EXPECT_EQ(PixelAt(pixels, 32, 32), 0x00FF00u);

    ReleaseFontWrapper(courier);
    ReleaseFontFactory(factory);
}
} // namespace
