// Depth, rasterizer and blend settings applied to GL, and text's own states over the bound
// ones. Kept apart from the state objects so that code drawing on a bare GL context (no
// device) can use them.
#include "platform/sdl_gl/gl_shared.h"
#include "platform/sdl_gl/gpu_objects.h"

namespace {
GLenum ComparisonToGl(ComparisonFunc func) {
    switch (func) {
    case ComparisonFunc::Never:
        return GL_NEVER;
    case ComparisonFunc::Less:
        return GL_LESS;
    case ComparisonFunc::Equal:
        return GL_EQUAL;
    case ComparisonFunc::LessEqual:
        return GL_LEQUAL;
    case ComparisonFunc::Greater:
        return GL_GREATER;
    case ComparisonFunc::NotEqual:
        return GL_NOTEQUAL;
    case ComparisonFunc::GreaterEqual:
        return GL_GEQUAL;
    case ComparisonFunc::Always:
        return GL_ALWAYS;
    }
    return GL_LESS;
}

GLenum BlendFactorToGl(BlendFactor factor) {
    switch (factor) {
    case BlendFactor::Zero:
        return GL_ZERO;
    case BlendFactor::One:
        return GL_ONE;
    case BlendFactor::SrcColor:
        return GL_SRC_COLOR;
    case BlendFactor::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha:
        return GL_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DestAlpha:
        return GL_DST_ALPHA;
    case BlendFactor::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DestColor:
        return GL_DST_COLOR;
    case BlendFactor::InvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

GLenum BlendOpToGl(BlendOp op) {
    switch (op) {
    case BlendOp::Add:
        return GL_FUNC_ADD;
    case BlendOp::Subtract:
        return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min:
        return GL_MIN;
    case BlendOp::Max:
        return GL_MAX;
    }
    return GL_FUNC_ADD;
}

} // namespace

// The write mask and depth function are set even when the test is off, so EndTextStates can bring
// the bound depth state back by re-enabling GL_DEPTH_TEST alone.
void ApplyDepthStencil(const DepthStencilDesc& desc) {
    if (desc.depthEnable) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(desc.depthWrite ? GL_TRUE : GL_FALSE);
    glDepthFunc(ComparisonToGl(desc.depthFunc));
}

void ApplyRasterizer(const RasterizerDesc& desc) {
    // One polygon mode covers both faces; any fill mode other than Wireframe draws solid.
    glPolygonMode(GL_FRONT_AND_BACK, desc.fillMode == FillMode::Wireframe ? GL_LINE : GL_FILL);
    if (desc.cullMode == CullMode::None) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        // Only Front culls front faces; any other culling mode culls back faces.
        glCullFace(desc.cullMode == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    // Clockwise as the viewer sees the triangle on the screen.
    glFrontFace(desc.frontCounterClockwise ? GL_CCW : GL_CW);
    // The bias clamp needs GL 4.6; it is left out.
    if (desc.depthBias != 0 || desc.slopeScaledDepthBias != 0.0f) {
        // Both fill and line offsets are enabled because the wireframe fill mode rasterizes
        // polygons as lines. glPolygonOffset takes the slope factor first and the constant units
        // second, so depthBias 2 with slope 1.5 becomes glPolygonOffset(1.5, 2).
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(desc.slopeScaledDepthBias, static_cast<float>(desc.depthBias));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    if (desc.depthClipEnable) {
        // The flag is inverted: turning depth clipping off means clamping depth instead.
        glDisable(GL_DEPTH_CLAMP);
    } else {
        glEnable(GL_DEPTH_CLAMP);
    }
    if (desc.scissorEnable) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    if (desc.antialiasedLineEnable) {
        glEnable(GL_LINE_SMOOTH);
    } else {
        glDisable(GL_LINE_SMOOTH);
    }
}

void ApplyBlend(const BlendDesc& desc) {
    if (desc.blendEnable) {
        // Only draw buffer 0 is set, through the indexed calls; other draw buffers are not touched
        // here.
        glEnablei(GL_BLEND, 0);
    } else {
        glDisablei(GL_BLEND, 0);
    }
    glBlendFuncSeparatei(0, BlendFactorToGl(desc.srcBlend), BlendFactorToGl(desc.destBlend),
                         BlendFactorToGl(desc.srcBlendAlpha), BlendFactorToGl(desc.destBlendAlpha));
    glBlendEquationSeparatei(0, BlendOpToGl(desc.blendOp), BlendOpToGl(desc.blendOpAlpha));
    // writeMask bits 1, 2, 4 and 8 enable red, green, blue and alpha; for example, mask 7 writes
    // color but leaves the stored alpha alone.
    glColorMaski(0, (desc.writeMask & 1) != 0, (desc.writeMask & 2) != 0, (desc.writeMask & 4) != 0,
                 (desc.writeMask & 8) != 0);
}

// Text blends its coverage by alpha, as the device's alpha-blending state does.
bool BlendsAsText(const BlendDesc& desc) {
    // The alpha factors One and Zero make the destination alpha equal to the source alpha, while
    // color is blended over by alpha.
    return desc.blendEnable && desc.srcBlend == BlendFactor::SrcAlpha &&
           desc.destBlend == BlendFactor::InvSrcAlpha && desc.srcBlendAlpha == BlendFactor::One &&
           desc.destBlendAlpha == BlendFactor::Zero;
}

void BeginTextStates(const GpuContext& context) {
    // Only the settings where the bound state differs from what text needs are changed.
    // EndTextStates tests the same context fields to undo exactly those, so the two calls go in
    // pairs.
    if (!BlendsAsText(context.blend)) {
        glEnablei(GL_BLEND, 0);
        glBlendFuncSeparatei(0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    }
    // Depth testing is turned off only when the bound state has it on, so the matching re-enable
    // in EndTextStates cannot turn on a test the bound state lacks.
    if (context.depthStencil.depthEnable) {
        glDisable(GL_DEPTH_TEST);
    }
    if (context.rasterizer.cullMode != CullMode::None) {
        glDisable(GL_CULL_FACE);
    }
}

void EndTextStates(const GpuContext& context) {
    if (!BlendsAsText(context.blend)) {
        // Re-applying the whole bound blend record restores enable, factors, equations and write
        // mask together.
        ApplyBlend(context.blend);
    }
    if (context.depthStencil.depthEnable) {
        glEnable(GL_DEPTH_TEST);
    }
    if (context.rasterizer.cullMode != CullMode::None) {
        glEnable(GL_CULL_FACE);
    }
}
