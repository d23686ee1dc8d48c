#pragma once
// The records built before the entry runs, in one translation unit so that they are
// constructed in this order and destroyed in the reverse order after the entry returns.
#include "app/cpu_usage_sampler.h"
#include "graphics/shader_programs.h"
#include "input/input_tables.h"
#include "simulation/physics_world.h"

extern CpuUsageSampler CpuUsage;
// PhysicsBodies is declared with the physics world.
extern ShaderProgram MainProgram;  // Shaders/main.hlsl: checked at start-up, never bound
extern ShaderProgram SceneProgram; // Shaders/test.hlsl: the 3D scene
extern ShaderProgram PlainProgram; // Shaders/plain.hlsl: everything drawn in screen space
// The mouse and keyboard tables, then the four controller slots in slot order.
extern InputTablesLifetime InputTables;
extern ControllerSlotLifetime ControllerSlotTables[GamepadSlotCount];
