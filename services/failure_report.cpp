/*
 * Turns a failed start-up step into a message box. ReportFailure stores the status, logs it and
 * builds a readable status text with StatusText. FormatFailureText then fills a fixed box from the
 * code's template in FailureTexts. The stage codes carry fixed sentences. The finer codes carry
 * templates in which "%s" stands for the status text and "%X" for its hexadecimal value. The box's
 * text is always bounded by FailureTextCapacity and terminated.
 */
#include "services/failure_report.h"

#include <cwchar>

#include "platform/message_box.h"
#include "services/app_state.h"
#include "services/debug_console.h"

namespace {
struct FailureEntry {
    int32_t code;
    const wchar_t* text;
};

// Each code appears once, so FailureText's first match is the only match.
constexpr FailureEntry FailureTexts[] = {
    {FailureHardwareStage, L"Hardware enumeration failed! Program will now terminate."},
    {FailureDeviceStage, L"DirectX11 initialization failed! Program will now terminate."},
    {FailureInputStage, L"HID objects registration failed! Program will now terminate."},
    {FailureShaderStage, L"Shaders initialization failed! Program will now terminate."},
    {FailureFontStage, L"Fonts initialization failed! Program will now terminate."},
    {FailureGraphicsStage, L"Graphics initialization failed! Program will now terminate."},
    {FailurePhysicsStage, L"Physics initialization failed! Program will now terminate."},
    {FailureFactory,
     L"Unable to create DirectX graphics interface factory.\nError code: %s (0x%X)"},
    {FailureAdapter, L"Unable to enumerate graphic adapter.\nError code: %s (0x%X)"},
    {FailureOutput, L"Unable to enumerate output device.\nError code: %s (0x%X)"},
    {FailureModeCount, L"Unable to enumerate output modes count.\nError code: %s (0x%X)"},
    {FailureModeList, L"Unable to fill output modes list.\nError code: %s (0x%X)"},
    {FailureGpuDescription, L"Unable to get GPU description.\nError code: %s (0x%X)"},
    {FailureMemoryInfo, L"Unable to get memory info.\nError code: %s (0x%X)"},
    {FailureSwapChain, L"Unable to create swapchain.\nError code: %s (0x%X)"},
    {FailureSurfaceBuffer, L"Unable to create surface buffer.\nError code: %s (0x%X)"},
    {FailureRenderTarget, L"Unable to create render target.\nError code: %s (0x%X)"},
    {FailureDepthTexture, L"Unable to create depth stencil texture.\nError code: %s (0x%X)"},
    {FailureDepthState, L"Unable to create depth stencil state.\nError code: %s (0x%X)"},
    {FailureDepthView, L"Unable to create depth stencil view.\nError code: %s (0x%X)"},
    {FailureRasterizerState, L"Unable to create rasterizer state.\nError code: %s (0x%X)"},
    {FailureBlendState, L"Unable to create alpha blending state.\nError code: %s (0x%X)"},
    {FailureShaderCompile, L"Unable to compile shader from file.\nError code: %s (0x%X)"},
    {FailureShaderCreate, L"Unable to create shader.\nError code: %s (0x%X)"},
    {FailureInputLayout, L"Unable to create input layout from shader.\nError code: %s (0x%X)"},
    {FailureFontFactory, L"Unable to create font wrapper factory.\nError code: %s (0x%X)"},
    {FailureFontWrapper, L"Unable to create font wrapper.\nError code: %s (0x%X)"},
    {FailureVertexBuffer, L"Unable to create vertex buffer.\nError code: %s (0x%X)"},
    {FailureConstantBuffer, L"Unable to create constant buffer.\nError code: %s (0x%X)"},
    {FailureIndexBuffer, L"Unable to create index buffer.\nError code: %s (0x%X)"},
};

// Appends text to box at *used, never beyond the last character before the terminator.
void Append(wchar_t* box, size_t* used, const wchar_t* text) {
    // Stops one short of the capacity, so the last slot keeps the terminator written beforehand.
    // Text past that point is dropped silently.
    while (*text != L'\0' && *used + 1 < FailureTextCapacity) {
        box[(*used)++] = *text++;
    }
}
} // namespace

const wchar_t* FailureText(int32_t code) {
    // A linear search over the thirty entries. A code that is not in the table yields null.
    for (const FailureEntry& entry : FailureTexts) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    return nullptr;
}

std::wstring StatusText(Status status) {
    if (const wchar_t* platformText = PlatformStatusText(status)) {
        std::wstring text = platformText;
        // A trailing LF, and a CR before it, are dropped, so "Access denied.\r\n" becomes "Access
        // denied.". A text of a single character is kept whole.
        if (text.size() > 1 && text.back() == L'\n') {
            text.pop_back();
            if (!text.empty() && text.back() == L'\r') {
                text.pop_back();
            }
        }
        return text;
    }
    const auto bits = static_cast<uint32_t>(status);
    wchar_t text[32];
    // Statuses just above 0x80040200 are numbered from that value, so 0x80040205 prints as
    // "IDispatch error #5". The base itself and all other values print in hexadecimal, for example
    // "Unknown error 0x87654321".
    if (bits >= 0x80040200u && bits <= 0x8004FFFFu && bits != 0x80040200u) {
        std::swprintf(text, 32, L"IDispatch error #%d", static_cast<int>(bits - 0x80040200u));
    } else {
        std::swprintf(text, 32, L"Unknown error 0x%0lX", static_cast<unsigned long>(bits));
    }
    return text;
}

void FormatFailureText(int32_t code, Status status, const std::wstring& statusText, wchar_t* box) {
    // Zeroing the whole box is what terminates the text, since neither Append nor the loop below
    // writes a terminator. An unknown code therefore leaves the box empty.
    std::wmemset(box, L'\0', FailureTextCapacity);
    const wchar_t* format = FailureText(code);
    if (format == nullptr) {
        return;
    }
    // Stage codes 0 to 6 have no placeholders, so their sentence is copied as it stands.
    if (code >= FailureHardwareStage && code <= FailurePhysicsStage) {
        size_t used = 0;
        Append(box, &used, format);
        return;
    }
    wchar_t hex[16];
    // The status's 32 bits print as at most eight hexadecimal digits, so 16 characters suffice.
    std::swprintf(hex, 16, L"%X", static_cast<unsigned>(static_cast<uint32_t>(status)));
    size_t used = 0;
    for (const wchar_t* p = format; *p != L'\0' && used + 1 < FailureTextCapacity; ++p) {
        // Reading p[1] stays in bounds because p[0] is not the terminator. ++p then skips the
        // specifier letter, so " (0x%X)" becomes " (0x", the hex digits and ")".
        if (p[0] == L'%' && p[1] == L's') {
            Append(box, &used, statusText.c_str());
            ++p;
        } else if (p[0] == L'%' && p[1] == L'X') {
            Append(box, &used, hex);
            ++p;
        } else {
            box[used++] = *p;
        }
    }
}

// place receives the status even on success, so the caller's record holds the latest step's
// result. A non-negative status counts as success and shows nothing.
bool ReportFailure(Status& place, int32_t code, Status status) {
    place = status;
    if (status >= 0) {
        return true;
    }
    LogError(status);
    wchar_t box[FailureTextCapacity];
    const std::wstring text = StatusText(status);
    FormatFailureText(code, status, text, box);
    ShowMessageBox(MainWindow, box, L"Error");
    return false;
}
