// General-purpose colour program: checked at start-up, kept ready, not drawn with.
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

VertexOutput VShader(float3 position : POSITION, float4 color : COLOR)
{
    VertexOutput output;
    output.position = mul(mul(mul(float4(position, 1.0f), world), view), projection);
    // The tint is applied here: only the vertex stage has the constants bound.
    output.color = color * tint;
    return output;
}

float4 PShader(float4 position : SV_POSITION, float4 color : COLOR) : SV_TARGET
{
    return color;
}
