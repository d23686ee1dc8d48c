// Adapters, outputs and display modes through DXGI: the factory (CreateDXGIFactory), its
// adapters and their outputs, each output's mode list and each adapter's description.
#include "platform/display.h"

#include <cwchar>
#include <dxgi.h>
#include <vector>

#include "platform/win32/win32_handles.h"

namespace {
// The platform handles are the DXGI interfaces themselves, so these casts only undo the casts made
// when the handles were handed out.
IDXGIFactory* FactoryOf(DisplayInterface* display) {
    return reinterpret_cast<IDXGIFactory*>(display);
}
IDXGIAdapter* AdapterOf(DisplayAdapter* adapter) {
    return reinterpret_cast<IDXGIAdapter*>(adapter);
}
IDXGIOutput* OutputOf(DisplayOutput* output) {
    return reinterpret_cast<IDXGIOutput*>(output);
}
} // namespace

// The display handle is the factory itself; on failure it is null and the factory's result is the
// status.
Status OpenDisplayInterface(DisplayInterface** display) {
    IDXGIFactory* factory = nullptr;
    const HRESULT result =
        CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory));
    *display = reinterpret_cast<DisplayInterface*>(SUCCEEDED(result) ? factory : nullptr);
    return result;
}

// An index past the last adapter fails and leaves the handle null, so a caller counts up from 0
// until a call fails.
Status EnumDisplayAdapter(DisplayInterface* display, uint32_t index, DisplayAdapter** adapter) {
    IDXGIAdapter* found = nullptr;
    const HRESULT result = FactoryOf(display)->EnumAdapters(index, &found);
    *adapter = reinterpret_cast<DisplayAdapter*>(SUCCEEDED(result) ? found : nullptr);
    return result;
}

// Outputs are counted the same way: indexes from 0 until a call fails.
Status EnumDisplayOutput(DisplayAdapter* adapter, uint32_t index, DisplayOutput** output) {
    IDXGIOutput* found = nullptr;
    const HRESULT result = AdapterOf(adapter)->EnumOutputs(index, &found);
    *output = reinterpret_cast<DisplayOutput*>(SUCCEEDED(result) ? found : nullptr);
    return result;
}

Status GetDisplayModeList(DisplayOutput* output, uint32_t* count, DisplayMode* modes) {
    constexpr DXGI_FORMAT Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    // Interlaced modes are listed along with progressive ones.
    constexpr UINT Flags = DXGI_ENUM_MODES_INTERLACED;
    // Two steps: a null list asks only for the number of modes, and the second call passes a list
    // of that many entries.
    if (modes == nullptr) {
        UINT total = 0;
        const HRESULT result = OutputOf(output)->GetDisplayModeList(Format, Flags, &total, nullptr);
        *count = total;
        return result;
    }
    // Start-up only: the system's records are read into a list of their own, then copied.
    std::vector<DXGI_MODE_DESC> system(*count);
    // filled goes in as the list's capacity and comes back as the number of records written, which
    // becomes the new *count.
    UINT filled = *count;
    const HRESULT result =
        OutputOf(output)->GetDisplayModeList(Format, Flags, &filled, system.data());
    if (FAILED(result)) {
        return result;
    }
    for (UINT i = 0; i < filled; ++i) {
        // The refresh rate stays a fraction, as DXGI gives it, so a rate that is not a whole
        // number of hertz keeps its exact value.
        modes[i] = DisplayMode{system[i].Width, system[i].Height, system[i].RefreshRate.Numerator,
                               system[i].RefreshRate.Denominator};
    }
    *count = filled;
    return result;
}

Status GetAdapterDescription(DisplayAdapter* adapter, AdapterDescription* description) {
    DXGI_ADAPTER_DESC system{};
    const HRESULT result = AdapterOf(adapter)->GetDesc(&system);
    if (FAILED(result)) {
        return result;
    }
    *description = AdapterDescription{};
    static_assert(sizeof description->name == sizeof system.Description);
    // Both names hold 128 wide characters, as the assertion checks; the last one is forced to a
    // terminator in case the system's name fills the array.
    std::wmemcpy(description->name, system.Description, 128);
    description->name[127] = L'\0';
    description->dedicatedVideoMemory = system.DedicatedVideoMemory;
    return StatusOk;
}

// Each handle is released as the DXGI interface it was made from.
void ReleaseDisplayOutput(DisplayOutput* output) {
    ReleaseAs<IDXGIOutput>(output);
}
void ReleaseDisplayAdapter(DisplayAdapter* adapter) {
    ReleaseAs<IDXGIAdapter>(adapter);
}
void ReleaseDisplayInterface(DisplayInterface* display) {
    ReleaseAs<IDXGIFactory>(display);
}
