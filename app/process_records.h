#pragma once
// The records built before the entry runs, in one translation unit so that they are
// constructed in this order and destroyed in the reverse order after the entry returns.
#include "app/cpu_usage_sampler.h"
#include "input/input_tables.h"
#include "simulation/physics_world.h"

extern CpuUsageSampler CpuUsage;
// PhysicsBodies is declared with the physics world.
// The mouse and keyboard tables, then the four controller slots in slot order.
extern InputTablesLifetime InputTables;
extern ControllerSlotLifetime ControllerSlotTables[GamepadSlotCount];
