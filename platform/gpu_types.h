#pragma once
// Handles of the graphics device and of its immediate context, shared by the services that
// create or draw with GPU objects (device, shaders, text). Defined by the backend.

struct GpuDevice;
struct GpuContext;
