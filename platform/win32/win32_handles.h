#pragma once
// The platform headers' handles are the system's own objects: a window handle is the HWND,
// and each graphics handle is the Direct3D or DXGI interface of the same object. These turn
// one into the other without any wrapper.
#include <windows.h>

#include "platform/window.h"

inline HWND HwndOf(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

inline WindowHandle WindowOf(HWND window) {
    return reinterpret_cast<WindowHandle>(window);
}

// Releases a COM interface given as a platform handle of another name.
template <typename Interface, typename Handle> void ReleaseAs(Handle* handle) {
    if (handle != nullptr) {
        reinterpret_cast<Interface*>(handle)->Release();
    }
}
