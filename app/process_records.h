#pragma once
// The records built before the entry runs, in one translation unit so that they are
// constructed in this order and destroyed in the reverse order after the entry returns.
#include "graphics/shader_programs.h"
#include "input/input_tables.h"
#include "services/cpu_usage_sampler.h"
#include "simulation/physics_world.h"

// CpuUsage, PhysicsBodies and the three shader programs are declared with their concerns.
// The mouse and keyboard tables, then the four controller slots in slot order.
extern InputTablesLifetime InputTables;
extern ControllerSlotLifetime ControllerSlotTables[GamepadSlotCount];
