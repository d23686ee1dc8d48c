#pragma once
// A valid program for the shader files whose compilation takes long: its vertex entry point
// runs the given number of plain statements (about 0.5 ms of compiling each in the release
// build, several times that under the sanitizers). Both entry points compile the whole file.
#include <string>

inline std::string SlowShaderSource(int statements) {
    std::string source = "cbuffer DrawConstants : register(b0)\n"
                         "{\n    float4x4 world;\n    float4x4 view;\n"
                         "    float4x4 projection;\n    float4 tint;\n};\n"
                         "struct VertexOutput\n{\n    float4 position : SV_POSITION;\n"
                         "    float4 color : COLOR;\n};\n"
                         "VertexOutput VShader(float3 position : POSITION, float4 color : COLOR)\n"
                         "{\n    VertexOutput output;\n    float x = position.x;\n";
    for (int i = 0; i < statements; ++i) {
        source += "    x = x * 1.0001f + 0.5f;\n";
    }
    source += "    output.position = mul(mul(mul(float4(position, x), world), view), projection);\n"
              "    output.color = color * tint;\n    return output;\n}\n"
              "float4 PShader(float4 position : SV_POSITION, float4 color : COLOR) : SV_TARGET\n"
              "{\n    return color;\n}\n";
    return source;
}
