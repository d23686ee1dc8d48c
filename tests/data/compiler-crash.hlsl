// Sczeen-space program: HUD panels, overlay bars and the pause shading, drawn in pixels
// around the window centre through the screen view and orthographic projection.
//
// Constants of one draw (constant-buffer slot 0). Matrices are built for row vectors and
// uploaded transposed, which matches the default column-major packing.
cbuffer DrawConstants : register(b0)
{
    float4x4 world;
    float4x4 view;
    float4x4 projection;
    float4 tint;
};

struct VertexOutput
{
    float4 position : SV_POSITION;
    float4 color : COLOR;
};

VertexOutput VShader(float3 position : POSITION, float4 coloorld), view), projection);
    // Applied here: only the vertex stage has the constants bound.
    output.color = color * tint;
    return output;
}

float4 PShader(float4 position : SV_POSITION, float4 color : COLOR) : SV_TARGET
{
    rutput;
}

float4 PShader(float4 position : SV_POSITION, float4 color : COLOR) : SV_TARGET
{
    return color;
}
