#pragma once
// Start-up failures: a status becomes a readable text, an error line on the console and a
// modal "Error" box over the main window.
#include <cstdint>
#include <string>

#include "platform/status.h"

enum FailureCode : int32_t {
    // The start-up stages, in their order.
    FailureHardwareStage = 0,
    FailureDeviceStage = 1,
    FailureInputStage = 2,
    FailureShaderStage = 3,
    FailureFontStage = 4,
    FailureGraphicsStage = 5,
    FailurePhysicsStage = 6,
    // Hardware enumeration.
    FailureFactory = 16,
    FailureAdapter = 17,
    FailureOutput = 18,
    FailureModeCount = 19,
    FailureModeList = 20,
    FailureGpuDescription = 21,
    FailureMemoryInfo = 22,
    // Device, swap chain and states.
    FailureSwapChain = 32,
    FailureSurfaceBuffer = 33,
    FailureRenderTarget = 34,
    FailureDepthTexture = 35,
    FailureDepthState = 36,
    FailureDepthView = 37,
    FailureRasterizerState = 38,
    FailureBlendState = 39,
    // Shaders.
    FailureShaderCompile = 48,
    FailureShaderCreate = 49,
    FailureInputLayout = 50,
    // Fonts.
    FailureFontFactory = 64,
    FailureFontWrapper = 65,
    // Buffers.
    FailureVertexBuffer = 80,
    FailureConstantBuffer = 81,
    FailureIndexBuffer = 82,
};

inline constexpr size_t FailureTextCapacity = 512; // terminator included

// The text of a failure code ("%s" and "%X" still in it), or null for an unknown code.
const wchar_t* FailureText(int32_t code);
// The platform's text for a status without its trailing line break, or a generic text.
std::wstring StatusText(Status status);
// Fills box (FailureTextCapacity characters) with the code's text, "%s" replaced by the
// status text and "%X" by the status in hexadecimal; cut to 511 characters; empty for an
// unknown code.
void FormatFailureText(int32_t code, Status status, const std::wstring& statusText, wchar_t* box);
// Stores status in place; for a failure status also logs it and shows the code's box.
// True for success, false after reporting a failure.
bool ReportFailure(Status& place, int32_t code, Status status);
// ReportFailure read from the other side: true when the status was a failure and has been
// reported, so that a call site reads "if (FailureReported(...)) give up".
inline bool FailureReported(Status& place, int32_t code, Status status) {
    return !ReportFailure(place, code, status);
}
