/*
 * Holds the font set and the one shared text buffer, formats text into 64-character buffers and
 * draws TextBuffer with the Courier wrapper. LoadFonts creates the factory and then both wrappers,
 * and stops at the first failure. FailureReported then leaves the result in LastStatus.
 * ReleaseFiles releases only the pointers that are set and nulls them, so it also copes with a
 * partial load.
 */
#include "graphics/fonts.h"

#include <cstdarg>
#include <cwchar>

#include "graphics/graphics_context.h"
#include "services/app_state.h"
#include "services/debug_console.h"
#include "services/failure_report.h"

FontSetRecord FontSet;
wchar_t TextBuffer[TextBufferCapacity];

namespace {
GpuDevice* Device() {
    return GraphicsContext.device;
}

// A text that does not fit fails the call; the part written so far is kept, cut to fit.
void FormatTextList(wchar_t (&out)[TextBufferCapacity], const wchar_t* format, va_list arguments) {
    // A negative result means the text did not fit or could not be formatted.
    if (std::vswprintf(out, TextBufferCapacity, format, arguments) < 0) {
        // Whatever vswprintf left, the last slot becomes a terminator, so the buffer always holds
        // a string.
        out[TextBufferCapacity - 1] = L'\0';
    }
}
} // namespace

void FormatText(wchar_t (&out)[TextBufferCapacity], const wchar_t* format, ...) {
    va_list arguments;
    // The variable arguments are handed on as a va_list, and va_end closes them once
    // FormatTextList returns.
    va_start(arguments, format);
    FormatTextList(out, format, arguments);
    va_end(arguments);
}

void FormatTextBuffer(const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    FormatTextList(TextBuffer, format, arguments);
    va_end(arguments);
}

void DrawCourierText(float x, float y) {
    DrawString(FontSet.courierFont, GraphicsContext.context, TextBuffer, 10.0f, x, y, 0xFFFFFFFF,
               0);
}

void PrepareFonts() {
    static constexpr const wchar_t* Families[] = {L"Arial", L"Courier"};
    // The count 2 matches the two entries of Families.
    PrepareFontFaces(Families, 2);
}

Status LoadFonts() {
    LogWrite(L"Loading fonts... ");
    const Status factory = CreateFontFactory(FontWrapperVersion, &FontSet.factory);
    // Cut short by a close request: no failure of the fonts, and no box.
    if (factory == StatusCancelled) {
        // The cancellation is kept in LastStatus for the caller even though nothing is reported.
        LastStatus = factory;
        return LastStatus;
    }
    if (FailureReported(LastStatus, FailureFontFactory, factory)) {
        return LastStatus;
    }
    // A wrapper failure returns with the factory still created; ReleaseFiles releases it later.
    if (FailureReported(
            LastStatus, FailureFontWrapper,
            CreateFontWrapper(FontSet.factory, Device(), L"Arial", &FontSet.arialFont))) {
        return LastStatus;
    }
    if (FailureReported(
            LastStatus, FailureFontWrapper,
            CreateFontWrapper(FontSet.factory, Device(), L"Courier", &FontSet.courierFont))) {
        return LastStatus;
    }
    LogWrite(L"done\n");
    return StatusOk;
}

void ReleaseFiles() {
    LogWrite(L"Releasing files... ");
    // The factory is released before the wrappers that were created from it.
    if (FontSet.factory != nullptr) {
        ReleaseFontFactory(FontSet.factory);
        FontSet.factory = nullptr;
    }
    if (FontSet.arialFont != nullptr) {
        ReleaseFontWrapper(FontSet.arialFont);
        FontSet.arialFont = nullptr;
    }
    if (FontSet.courierFont != nullptr) {
        ReleaseFontWrapper(FontSet.courierFont);
        FontSet.courierFont = nullptr;
    }
    LogWrite(L"done\n");
}
